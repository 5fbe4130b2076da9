/*
 * Checks ScanTemplateFolder, which walks the data/template folder under an application folder and
 * returns a menu tree of folders, templates and an empty marker. The fixture gives each test a
 * scratch folder holding an empty data/template; AddFile and AddFolder fill it. Captions and
 * Flatten reduce the returned tree to strings for comparison. The cases cover ordering, which
 * names are listed, symbolic links that loop or repeat, the depth limit, write permission, and a
 * scan run through a forked child as a user who owns none of the files.
 */
#include "files/TemplateScan.h"

#include "FilesTestSupport.h"

#include <grp.h>
#include <sys/wait.h>

namespace {

using files_test::RunningAsRoot;
using files_test::WriteBytes;
using Kind = TemplateMenuEntry::Kind;
namespace fs = std::filesystem;

// A level written as "caption" for templates, "caption/" for folders and
// "-" for the empty marker, in menu order.
std::vector<std::string> Captions(const std::vector<TemplateMenuEntry> &level) {
    std::vector<std::string> captions;
    for (const TemplateMenuEntry &entry : level) {
        switch (entry.kind) {
        case Kind::Folder:
            captions.push_back(entry.caption + "/");
            break;
        case Kind::Template:
            captions.push_back(entry.caption);
            break;
        case Kind::Empty:
            // Besides recording "-", this checks that the marker carries its fixed caption, so a
            // wrong caption fails whichever test met it.
            EXPECT_EQ(entry.caption, "(なし)");
            captions.push_back("-");
            break;
        }
    }
    return captions;
}

class TemplateScanTest : public files_test::ScratchFolderTest {
  protected:
    // Creates the template root, so each test starts from an existing empty folder inside the
    // scratch folder that ScratchFolderTest provides as folder_.
    void SetUp() override {
        ScratchFolderTest::SetUp();
        fs::create_directories(Template(""));
    }
    fs::path Template(const std::string &relative) const {
        return folder_ / "data/template" / relative;
    }
    void AddFile(const std::string &relative) {
        // Every template gets the same small content; only names, kinds and modes matter to the
        // scan.
        WriteBytes(Template(relative).string(), "[Volume]\n");
    }
    void AddFolder(const std::string &relative) { fs::create_directories(Template(relative)); }
    // Scans the default template folder. The two-argument form used in the empty-folder test takes
    // the folder to scan, relative to the app folder.
    std::vector<TemplateMenuEntry> Scan() const { return ScanTemplateFolder(folder_.string()); }
};

TEST_F(TemplateScanTest, FoldersComeFirstInReverseOrderThenTemplatesInOrder) {
    AddFolder("A");
    AddFolder("B");
    // y.ini is added before x.ini, so the expected order cannot come from creation order.
    AddFile("y.ini");
    AddFile("x.ini");
    const auto menu = Scan();
    EXPECT_EQ(Captions(menu), (std::vector<std::string>{"B/", "A/", "x", "y"}));
    EXPECT_EQ(Captions(menu[0].children), std::vector<std::string>{"-"});
    // A template's hint is its path relative to the app folder with .ini kept. A folder's hint is
    // empty. A folder with nothing in it holds just the marker.
    EXPECT_EQ(menu[2].hint, "data/template/x.ini");
    EXPECT_TRUE(menu[0].hint.empty());
}

TEST_F(TemplateScanTest, NamesAreOrderedWithoutRegardToCase) {
    // a.ini is added before A.ini and both fold to the same key, yet the expectation puts A first.
    for (const char *name : {"b.ini", "C.ini", "a.ini", "A.ini", "_.ini", "Z.ini"})
        AddFile(name);
    for (const char *name : {"beta", "Alpha", "gamma"})
        AddFolder(name);
    // letters fold to upper case, so "_" sorts after them
    EXPECT_EQ(Captions(Scan()), (std::vector<std::string>{"gamma/", "beta/", "Alpha/", "A", "a",
                                                          "b", "C", "Z", "_"}));
}

TEST_F(TemplateScanTest, TemplatesInSubFoldersCarryTheirRelativePath) {
    // At every level, Solo/ comes before violin because folders precede templates, and each hint
    // keeps its full relative path.
    AddFolder("Strings/Solo");
    AddFile("Strings/violin.ini");
    AddFile("Strings/Solo/cello.ini");
    const auto menu = Scan();
    ASSERT_EQ(Captions(menu), std::vector<std::string>{"Strings/"});
    const auto &strings = menu[0].children;
    ASSERT_EQ(Captions(strings), (std::vector<std::string>{"Solo/", "violin"}));
    EXPECT_EQ(strings[1].hint, "data/template/Strings/violin.ini");
    ASSERT_EQ(Captions(strings[0].children), std::vector<std::string>{"cello"});
    EXPECT_EQ(strings[0].children[0].hint, "data/template/Strings/Solo/cello.ini");
}

TEST_F(TemplateScanTest, OnlyVisibleIniFilesAndVisibleFoldersAreListed) {
    AddFolder(".hidden");
    AddFile(".hidden/inside.ini");
    // A folder named like a template is still listed as a folder. Of the files, only a.b.ini and
    // the Japanese name are listed. So only a lower-case .ini suffix counts, only that suffix is
    // stripped from the caption, and names starting with a dot are skipped, along with everything
    // inside a hidden folder.
    AddFolder("Folder.ini");
    for (const char *name : {"PIANO.INI", "notes.txt", "piano.Ini", ".dot.ini", "ini", "x.ini.bak",
                             "a.b.ini", "ストリングス.ini"})
        AddFile(name);
    // A symbolic link to a template is listed under the link's own name.
    fs::create_symlink("a.b.ini", Template("link.ini"));
    EXPECT_EQ(Captions(Scan()),
              (std::vector<std::string>{"Folder.ini/", "a.b", "link", "ストリングス"}));
}

TEST_F(TemplateScanTest, EmptyOrMissingFolderGivesTheMarker) {
    EXPECT_EQ(Captions(Scan()), std::vector<std::string>{"-"});
    AddFile("notes.txt");
    EXPECT_EQ(Captions(Scan()), std::vector<std::string>{"-"});
    // A missing folder and a path that names a file both give the marker rather than an error.
    EXPECT_EQ(Captions(ScanTemplateFolder(folder_.string(), "data/none")),
              std::vector<std::string>{"-"});
    AddFile("x.ini");
    EXPECT_EQ(Captions(ScanTemplateFolder(folder_.string(), "data/template/x.ini")),
              std::vector<std::string>{"-"});
}

TEST_F(TemplateScanTest, LinkBackToAnOuterFolderDoesNotLoop) {
    AddFolder("Strings");
    AddFile("Strings/violin.ini");
    // Up leads back to the template root, an ancestor of the folder holding it, so a scan that
    // followed it blindly would never end.
    fs::create_directory_symlink("..", Template("Strings/Up"));
    const auto menu = Scan();
    ASSERT_EQ(Captions(menu), std::vector<std::string>{"Strings/"});
    // the folder that the link leads to is listed already
    EXPECT_EQ(Captions(menu[0].children), std::vector<std::string>{"violin"});
}

// Counts entries at every depth, markers included, by adding each level's size to the counts of
// all its children.
std::size_t CountEntries(const std::vector<TemplateMenuEntry> &level) {
    std::size_t count = level.size();
    for (const TemplateMenuEntry &entry : level)
        count += CountEntries(entry.children);
    return count;
}

TEST_F(TemplateScanTest, EachRealFolderIsListedOnceHoweverManyLinksLeadThere) {
    // Level n holds two links to level n + 1: followed blindly, the menu
    // would double with every level.
    constexpr int kLevels = 12;
    // Each real folder levels/n holds one template. The next loop links the root to level 1, and
    // level n to level n + 1, through both a and b.
    for (int level = 1; level <= kLevels; ++level) {
        const fs::path folder = folder_ / "levels" / std::to_string(level);
        fs::create_directories(folder);
        WriteBytes((folder / "t.ini").string(), "[Volume]\n");
    }
    for (int level = 0; level < kLevels; ++level) {
        const fs::path from =
            level == 0 ? Template("") : folder_ / "levels" / std::to_string(level);
        const fs::path to = folder_ / "levels" / std::to_string(level + 1);
        // The links take absolute targets, so they resolve the same from wherever they sit.
        fs::create_directory_symlink(to, from / "a");
        fs::create_directory_symlink(to, from / "b");
    }
    const auto menu = Scan();
    // one folder item and one template per level
    EXPECT_EQ(CountEntries(menu), std::size_t{2 * kLevels});
    // Of each pair only a is kept, because b leads to a folder already listed.
    ASSERT_EQ(Captions(menu), std::vector<std::string>{"a/"});
    EXPECT_EQ(Captions(menu[0].children), (std::vector<std::string>{"a/", "t"}));
    // The hint follows the path through the link, not the real levels folder.
    EXPECT_EQ(menu[0].children[1].hint, "data/template/a/t.ini");
}

TEST_F(TemplateScanTest, FoldersDeeperThanTheLimitAreNotListed) {
    std::string deep;
    // The chain goes four folders past the limit, so a scan without the limit would count
    // kMaxTemplateFolderDepth + 4 here.
    for (int level = 0; level < kMaxTemplateFolderDepth + 4; ++level)
        deep += "d/";
    AddFolder(deep);
    AddFile(deep + "bottom.ini");
    int depth = 0;
    // Descends through the first entry of each level while it is a folder. This relies on every
    // listed folder holding at least one entry, the marker when nothing inside is shown.
    for (auto level = Scan(); level.front().kind == Kind::Folder; level = level.front().children)
        ++depth;
    EXPECT_EQ(depth, kMaxTemplateFolderDepth);
}

TEST_F(TemplateScanTest, WhatWeMayNotWriteIsNotListed) {
    if (RunningAsRoot())
        GTEST_SKIP() << "permission bits do not stop root";
    AddFile("locked.ini");
    // A file its owner may only read, and a folder with no write bit, are both dropped, along with
    // the template inside the folder.
    fs::permissions(Template("locked.ini"), fs::perms::owner_read);
    AddFolder("Shut");
    AddFile("Shut/x.ini");
    fs::permissions(Template("Shut"), fs::perms::owner_read | fs::perms::owner_exec);
    AddFile("open.ini");
    EXPECT_EQ(Captions(Scan()), std::vector<std::string>{"open"});
}

// A level as lines: "name/" for a folder followed by its own lines, indented
// by its path; "name" for a template; "-" for the empty marker.
void Flatten(const std::vector<TemplateMenuEntry> &level, const std::string &prefix,
             std::string &lines) {
    // Appends one line per entry, depth first, so a folder's contents follow it directly; the
    // prefix grows by each folder's caption.
    for (const TemplateMenuEntry &entry : level) {
        const bool folder = entry.kind == Kind::Folder;
        lines +=
            prefix + (entry.kind == Kind::Empty ? "-" : entry.caption) + (folder ? "/" : "") + "\n";
        if (folder)
            Flatten(entry.children, prefix + entry.caption + "/", lines);
    }
}

// Scans as someone who owns none of the files, as when the program is
// installed by another user: root hands the scan to a child process that
// runs as "nobody". Anyone else owns the files but cannot write where the
// mode gives the owner no write bit.
std::string ScanAsAnotherUser(const std::string &appDir) {
    // Without root, the runner already owns the files, so scanning in this process is enough.
    if (!RunningAsRoot()) {
        std::string lines;
        Flatten(ScanTemplateFolder(appDir), "", lines);
        return lines;
    }
    int channel[2];
    // The pipe carries the child's listing back. A failure is returned as text, so the comparison
    // fails with a readable value.
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        constexpr uid_t kNobody = 65534;
        // Supplementary groups and the group id are dropped before the user id, because once the
        // user id is no longer root the process may no longer change them. Any failure ends the
        // child with status 1.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(1);
        std::string lines;
        Flatten(ScanTemplateFolder(appDir), "", lines);
        // One write carries the whole listing, and a short write counts as failure. _exit then
        // ends the child without running the test process's exit handlers or flushing its
        // inherited stdio buffers.
        const bool written =
            ::write(channel[1], lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    // Once the parent has closed its own write end, read returns 0 when the child exits, which
    // ends the loop. Reading before waiting also keeps a listing larger than the pipe buffer from
    // blocking the child forever.
    std::string lines;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        lines.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Only a normal exit with status 0 returns the listing; a child that could not drop privileges
    // or write its listing gives "scan failed".
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? lines : "scan failed";
}

TEST_F(TemplateScanTest, ListingDependsOnTheFileNotOnWhoRunsTheProgram) {
    // name, mode; folders end in "/" and hold one template "in.ini"
    const std::vector<std::pair<std::string, fs::perms>> entries{
        {"Shipped/", fs::perms(0755)}, // an installed program's folder
        {"shipped.ini", fs::perms(0644)},
        {"GroupWrites/", fs::perms(0575)}, // not ours to write, but not read-only
        {"group-writes.ini", fs::perms(0464)},
        {"ReadOnly/", fs::perms(0555)},
        {"read-only.ini", fs::perms(0444)},
        {"CannotList/", fs::perms(0333)},
        {"CannotEnter/", fs::perms(0666)},
        {"cannot-read.ini", fs::perms(0222)},
    };
    // Each entry, and the template inside a folder, is created before its mode is set, because
    // modes such as 0555 or 0666 would stop the test itself from adding to that folder.
    for (const auto &[name, mode] : entries) {
        const fs::path path = Template(name);
        if (name.ends_with('/')) {
            AddFolder(name);
            AddFile(name + "in.ini");
        } else {
            AddFile(name);
        }
        fs::permissions(path, mode);
    }
    fs::permissions(folder_, fs::perms(0755)); // the scratch folder is private
    // By this expectation, an entry is listed when its mode gives someone write permission and the
    // runner can read it (and enter it, for a folder), even if the runner may not write it.
    // GroupWrites and group-writes appear; ReadOnly, read-only, CannotList, CannotEnter and
    // cannot-read do not. Folders come first in reverse order, then templates in order.
    EXPECT_EQ(ScanAsAnotherUser(folder_.string()),
              "Shipped/\nShipped/in\nGroupWrites/\nGroupWrites/in\ngroup-writes\nshipped\n");
}

} // namespace
