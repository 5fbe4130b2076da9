/*
 * Builds the template menu tree by walking the template folder with POSIX directory calls. A
 * TemplateScanner holds the application folder and the set of real folders, by device and inode,
 * that it has listed. ScanRoot marks the root folder and calls ScanLevel. ScanLevel lists one
 * folder's sorted names, and AddEntry filters each one and recurses into sub-folders up to
 * kMaxTemplateFolderDepth. Because that set is shared across the whole recursion, a folder reached
 * again through a link is skipped.
 */
#include "files/TemplateScan.h"

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::string_view kTemplateExtension = ".ini";

// The Windows file search returned names in the file system's order:
// case-insensitive, letters folded to upper case. Equal names fall back to
// their bytes so that the order is always the same.
char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// First the folded comparison both ways; when neither name is less, they are equal after folding
// and the raw bytes decide. So "ABC" (0x41) sorts before "abc" (0x61), and the order stays strict
// for sort.
bool NameOrder(const std::string &a, const std::string &b) {
    const auto folded = [](char x, char y) {
        return static_cast<unsigned char>(AsciiUpper(x)) <
               static_cast<unsigned char>(AsciiUpper(y));
    };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded))
        return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded))
        return false;
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

std::vector<std::string> SortedNames(const std::string &folder) {
    std::vector<std::string> names;
    // The unique_ptr closes the directory on every way out of the function.
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir.get())) {
        std::string name = entry->d_name;
        // Skipping names that start with "." drops hidden entries together with "." and "..".
        if (!name.starts_with('.'))
            names.push_back(std::move(name));
    }
    std::ranges::sort(names, NameOrder);
    return names;
}

// A slash is added only between a non-empty folder and the name. An empty folder gives the name
// alone, which is how an empty appDir lets a full path through.
std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && !path.ends_with('/'))
        path += '/';
    return path + std::string(name);
}

// The text from the last dot on must be exactly ".ini", so "a.INI" and "a.ini.bak" are left out.
bool IsTemplateName(const std::string &name) {
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && std::string_view(name).substr(dot) == kTemplateExtension;
}

// Neither hidden nor read-only, and usable by us: the file can be opened,
// the folder listed and entered.
bool IsListable(const std::string &path, const struct stat &info) {
    // No write bit for anyone marks the entry read-only, and it is not listed.
    constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
    if ((info.st_mode & kAnyWriteBit) == 0)
        return false;
    // A folder needs read permission to be listed and execute permission to be entered.
    const int needed = S_ISDIR(info.st_mode) ? R_OK | X_OK : R_OK;
    return ::access(path.c_str(), needed) == 0;
}

// Real folders, by device and inode, that the scan has listed already.
using FolderIds = std::set<std::pair<dev_t, ino_t>>;

class TemplateScanner {
  public:
    explicit TemplateScanner(std::string appDir) : appDir_(std::move(appDir)) {}

    // The root is marked first so that a link leading back to it is not listed inside itself. A
    // root that cannot be read lists no names and yields the Empty entry.
    std::vector<TemplateMenuEntry> ScanRoot(const std::string &relativeFolder) {
        struct stat info {};
        const std::string folder = JoinPath(appDir_, relativeFolder);
        if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            listed_.insert({info.st_dev, info.st_ino});
        return ScanLevel(relativeFolder, 0);
    }

  private:
    std::vector<TemplateMenuEntry> ScanLevel(const std::string &relativeFolder, int depth) {
        std::vector<TemplateMenuEntry> level;
        for (const std::string &name : SortedNames(JoinPath(appDir_, relativeFolder)))
            AddEntry(level, relativeFolder, name, depth);
        if (level.empty())
            level.push_back(
                {TemplateMenuEntry::Kind::Empty, std::string(kEmptyTemplateCaption), {}, {}});
        return level;
    }

    void AddEntry(std::vector<TemplateMenuEntry> &level, const std::string &relativeFolder,
                  const std::string &name, int depth) {
        const std::string relativePath = JoinPath(relativeFolder, name);
        const std::string path = JoinPath(appDir_, relativePath);
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || !IsListable(path, info))
            return;
        if (S_ISDIR(info.st_mode)) {
            // The root's children are at depth 0. The insert both tests and marks the folder, so a
            // folder met a second time is skipped.
            if (depth >= kMaxTemplateFolderDepth ||
                !listed_.insert({info.st_dev, info.st_ino}).second)
                return;
            // Each folder goes in front of those found before it.
            level.insert(
                level.begin(),
                {TemplateMenuEntry::Kind::Folder, name, {}, ScanLevel(relativePath, depth + 1)});
        } else if (S_ISREG(info.st_mode) && IsTemplateName(name)) {
            // The caption drops the ".ini" that IsTemplateName has just checked for.
            const std::string caption = name.substr(0, name.size() - kTemplateExtension.size());
            level.push_back({TemplateMenuEntry::Kind::Template, caption, relativePath, {}});
        }
    }

    std::string appDir_;
    FolderIds listed_;
};

} // namespace

std::vector<TemplateMenuEntry> ScanTemplateFolder(const std::string &appDir,
                                                  std::string_view relativeFolder) {
    return TemplateScanner(appDir).ScanRoot(std::string(relativeFolder));
}
