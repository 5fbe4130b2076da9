#include "TemplateScan.h"

#include "FilesTestSupport.h"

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
            EXPECT_EQ(entry.caption, "(なし)");
            captions.push_back("-");
            break;
        }
    }
    return captions;
}

class TemplateScanTest : public files_test::ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        fs::create_directories(Template(""));
    }
    fs::path Template(const std::string &relative) const {
        return folder_ / "data/template" / relative;
    }
    void AddFile(const std::string &relative) {
        WriteBytes(Template(relative).string(), "[Volume]\n");
    }
    void AddFolder(const std::string &relative) { fs::create_directories(Template(relative)); }
    std::vector<TemplateMenuEntry> Scan() const { return ScanTemplateFolder(folder_.string()); }
};

TEST_F(TemplateScanTest, FoldersComeFirstInReverseOrderThenTemplatesInOrder) {
    AddFolder("A");
    AddFolder("B");
    AddFile("y.ini");
    AddFile("x.ini");
    const auto menu = Scan();
    EXPECT_EQ(Captions(menu), (std::vector<std::string>{"B/", "A/", "x", "y"}));
    EXPECT_EQ(Captions(menu[0].children), std::vector<std::string>{"-"});
    EXPECT_EQ(menu[2].hint, "data/template/x.ini");
    EXPECT_TRUE(menu[0].hint.empty());
}

TEST_F(TemplateScanTest, NamesAreOrderedWithoutRegardToCase) {
    for (const char *name : {"b.ini", "C.ini", "a.ini", "A.ini", "_.ini", "Z.ini"})
        AddFile(name);
    for (const char *name : {"beta", "Alpha", "gamma"})
        AddFolder(name);
    // letters fold to upper case, so "_" sorts after them
    EXPECT_EQ(Captions(Scan()), (std::vector<std::string>{"gamma/", "beta/", "Alpha/", "A", "a",
                                                          "b", "C", "Z", "_"}));
}

TEST_F(TemplateScanTest, TemplatesInSubFoldersCarryTheirRelativePath) {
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
    AddFolder("Folder.ini");
    for (const char *name : {"PIANO.INI", "notes.txt", "piano.Ini", ".dot.ini", "ini", "x.ini.bak",
                             "a.b.ini", "ストリングス.ini"})
        AddFile(name);
    fs::create_symlink("a.b.ini", Template("link.ini"));
    EXPECT_EQ(Captions(Scan()),
              (std::vector<std::string>{"Folder.ini/", "a.b", "link", "ストリングス"}));
}

TEST_F(TemplateScanTest, EmptyOrMissingFolderGivesTheMarker) {
    EXPECT_EQ(Captions(Scan()), std::vector<std::string>{"-"});
    AddFile("notes.txt");
    EXPECT_EQ(Captions(Scan()), std::vector<std::string>{"-"});
    EXPECT_EQ(Captions(ScanTemplateFolder(folder_.string(), "data/none")),
              std::vector<std::string>{"-"});
    AddFile("x.ini");
    EXPECT_EQ(Captions(ScanTemplateFolder(folder_.string(), "data/template/x.ini")),
              std::vector<std::string>{"-"});
}

TEST_F(TemplateScanTest, LinkBackToAnOuterFolderDoesNotLoop) {
    AddFolder("Strings");
    AddFile("Strings/violin.ini");
    fs::create_directory_symlink("..", Template("Strings/Up"));
    const auto menu = Scan();
    ASSERT_EQ(Captions(menu), std::vector<std::string>{"Strings/"});
    ASSERT_EQ(Captions(menu[0].children), (std::vector<std::string>{"Up/", "violin"}));
    EXPECT_EQ(Captions(menu[0].children[0].children), std::vector<std::string>{"-"});
}

TEST_F(TemplateScanTest, WhatWeMayNotWriteIsNotListed) {
    if (RunningAsRoot())
        GTEST_SKIP() << "permission bits do not stop root";
    AddFile("locked.ini");
    fs::permissions(Template("locked.ini"), fs::perms::owner_read);
    AddFolder("Shut");
    AddFile("Shut/x.ini");
    fs::permissions(Template("Shut"), fs::perms::owner_read | fs::perms::owner_exec);
    AddFile("open.ini");
    EXPECT_EQ(Captions(Scan()), std::vector<std::string>{"open"});
}

} // namespace
