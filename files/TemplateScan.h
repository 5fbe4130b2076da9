#pragma once
// The template folder as the tree that the template menu shows.

#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kTemplateFolder = "data/template";
inline constexpr std::string_view kEmptyTemplateCaption = "(なし)";

// Sub-folders deeper than this below the scanned folder are not listed.
inline constexpr int kMaxTemplateFolderDepth = 16;

struct TemplateMenuEntry {
    enum class Kind { Folder, Template, Empty };
    Kind kind = Kind::Empty;
    // The name's bytes as the file system holds them, without ".ini" for a
    // template: UTF-8, or Shift-JIS in files copied from Windows. The empty
    // marker's caption is UTF-8.
    std::string caption;
    // For a template: `relativeFolder`, "/" and the names below it, in the
    // file system's bytes, e.g. "data/template/Strings/violin.ini".
    std::string hint;
    std::vector<TemplateMenuEntry> children; // a folder's own level
};

// One menu level for `relativeFolder` below `appDir` (which ends in "/"),
// sub-folders included. Call it once per root; with an empty `appDir`,
// `relativeFolder` may be a full path, and the hints are full paths then.
//
// What is listed depends on the entry itself, not on who runs the program:
// a folder, or a regular file whose name ends in exactly ".ini", whose name
// does not start with "." (hidden), that has a write bit for someone (no
// write bit at all marks it read-only), and that we can read: open a file,
// list and enter a folder. Symbolic links are followed, but each real folder
// is listed once, at the first place the scan reaches it, so a loop of links
// costs nothing. Folders come first in reverse name order, then templates in
// name order; a level with neither, or a folder that does not exist, holds
// one Empty entry.
std::vector<TemplateMenuEntry>
ScanTemplateFolder(const std::string &appDir, std::string_view relativeFolder = kTemplateFolder);
