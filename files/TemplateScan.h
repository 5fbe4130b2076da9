#pragma once
// The template folder as the tree that the template menu shows.

#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kTemplateFolder = "data/template";
inline constexpr std::string_view kEmptyTemplateCaption = "(なし)";

struct TemplateMenuEntry {
    enum class Kind { Folder, Template, Empty };
    Kind kind = Kind::Empty;
    std::string caption;
    // For a template: its path relative to the program's folder, with "/"
    // between the parts, e.g. "data/template/Strings/violin.ini".
    std::string hint;
    std::vector<TemplateMenuEntry> children; // a folder's own level
};

// Which entries the user must be allowed to write for them to be listed:
// the user's own templates follow the read-only rule, while templates that
// an installation ships are read-only for everyone and need only be read.
enum class TemplateAccess { Writable, Readable };

// One menu level for `relativeFolder` below `appDir`, sub-folders included.
// A sub-folder is listed when its name does not start with "." and we may
// write into it; a template is a regular file not starting with ".", that
// we may write, whose name ends in exactly ".ini" (with Readable, reading
// is enough for both). Folders come first in reverse name order, then
// templates in name order; a level with neither, or a folder that does not
// exist, holds one Empty entry.
std::vector<TemplateMenuEntry> ScanTemplateFolder(const std::string &appDir,
                                                  std::string_view relativeFolder = kTemplateFolder,
                                                  TemplateAccess access = TemplateAccess::Writable);
