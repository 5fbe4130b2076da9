/*
 * Tests WriteFileSafely, which writes a whole file at a path in one call and reports whether it
 * succeeded. A write must create or fully replace the file, keep an existing file's permission
 * bits, and write through symbolic links and chains of them without replacing the links. It must
 * fail on missing folders, link loops, folders, FIFOs, read-only places and a size limit hit part
 * way, leaving the old file and the folder as they were. Every test works in the scratch folder of
 * ScratchFolderTest and uses NamesIn to prove that no temporary file is left behind.
 */
#include "files/SafeFileWriter.h"

#include "FilesTestSupport.h"

#include <sys/stat.h>

namespace {

using files_test::ReadBytes;
using files_test::RunningAsRoot;
using files_test::ScopedFileSizeLimit;
using files_test::WriteBytes;
namespace fs = std::filesystem;

class SafeFileWriterTest : public files_test::ScratchFolderTest {};

TEST_F(SafeFileWriterTest, CreatesAndReplacesWholeFilesWithoutLeavingTemporaries) {
    const std::string path = PathOf("song.nn");
    ASSERT_TRUE(WriteFileSafely(path, "first version"));
    EXPECT_EQ(ReadBytes(path), "first version");
    ASSERT_TRUE(WriteFileSafely(path, std::string("a\0b", 3)));
    EXPECT_EQ(ReadBytes(path), std::string("a\0b", 3));
    // Only the target name remains after two writes, so no temporary file survives.
    EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"song.nn"});
}

TEST_F(SafeFileWriterTest, NewFileGetsTheUmaskModeAndAReplacedFileKeepsItsMode) {
    // With umask 022, a new file gets 0666 & ~022 = 0644, which is the rw-r--r-- checked below.
    const mode_t savedMask = ::umask(022);
    ASSERT_TRUE(WriteFileSafely(PathOf("new.ini"), "x"));
    ::umask(savedMask);
    EXPECT_EQ(fs::status(PathOf("new.ini")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);

    WriteBytes(PathOf("old.ini"), "old");
    // 0640 differs from what the umask would give, so keeping it shows the mode came from the old
    // file.
    fs::permissions(PathOf("old.ini"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WriteFileSafely(PathOf("old.ini"), "new"));
    EXPECT_EQ(fs::status(PathOf("old.ini")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SafeFileWriterTest, LinkIsWrittenThroughAndStaysALink) {
    fs::create_directory(PathOf("real"));
    WriteBytes(PathOf("real/default.ini"), "old");
    fs::create_symlink("real/default.ini", PathOf("default.ini"));
    ASSERT_TRUE(WriteFileSafely(PathOf("default.ini"), "new"));
    // The link itself is not replaced by a plain file; the bytes land in its target.
    EXPECT_TRUE(fs::is_symlink(PathOf("default.ini")));
    EXPECT_EQ(ReadBytes(PathOf("real/default.ini")), "new");
}

// Links made in the scratch folder, the name written to, and the file that
// must then hold the bytes; links stay links. No file: the write must fail.
// A target starting with "@/" is a full path into the scratch folder.
struct LinkCase {
    const char *what;
    std::vector<std::pair<const char *, const char *>> links; // name, target
    const char *written;
    const char *holder;
};

class LinkTable : public SafeFileWriterTest, public testing::WithParamInterface<LinkCase> {};

TEST_P(LinkTable, WritesTheTargetAndKeepsTheLinks) {
    fs::create_directories(PathOf("real"));
    fs::create_directories(PathOf("sub"));
    for (const auto &[name, target] : GetParam().links) {
        const std::string text = target;
        // Relative targets are used as given, so they resolve from the link's own folder and not
        // from the current directory.
        fs::create_symlink(text.starts_with("@/") ? PathOf(text.substr(2)) : text, PathOf(name));
    }
    const bool holder = GetParam().holder != nullptr;
    // Success is expected exactly when the case names a holder.
    EXPECT_EQ(WriteFileSafely(PathOf(GetParam().written), "new"), holder);
    if (holder) {
        EXPECT_EQ(ReadBytes(PathOf(GetParam().holder)), "new");
    }
    for (const auto &[name, target] : GetParam().links)
        EXPECT_TRUE(fs::is_symlink(PathOf(name))) << name;
    // Nothing else may appear in real: a successful write leaves only x.ini, and a failed one
    // leaves the folder empty.
    EXPECT_EQ(NamesIn(folder_ / "real"),
              holder ? std::vector<std::string>{"x.ini"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkTable,
    testing::Values(
        LinkCase{"TargetNotThereYet", {{"default.ini", "real/x.ini"}}, "default.ini", "real/x.ini"},
        LinkCase{"FullPathTarget", {{"default.ini", "@/real/x.ini"}}, "default.ini", "real/x.ini"},
        LinkCase{"ChainOfLinks",
                 {{"default.ini", "sub/hop"}, {"sub/hop", "../real/x.ini"}},
                 "default.ini",
                 "real/x.ini"},
        LinkCase{"RelativeToTheLinksOwnFolder",
                 {{"sub/t.ini", "../real/x.ini"}},
                 "sub/t.ini",
                 "real/x.ini"},
        LinkCase{"TargetFolderMissing", {{"default.ini", "gone/x.ini"}}, "default.ini", nullptr},
        LinkCase{"Loop",
                 {{"default.ini", "sub/b"}, {"sub/b", "../default.ini"}},
                 "default.ini",
                 nullptr}),
    [](const testing::TestParamInfo<LinkCase> &info) { return info.param.what; });

// Each case prepares the folder, names the target, and the write must fail
// leaving the folder exactly as it was.
struct RefusedWrite {
    const char *what;
    void (*prepare)(const fs::path &folder);
    const char *target;
};

class RefusedWriteTable : public SafeFileWriterTest,
                          public testing::WithParamInterface<RefusedWrite> {};

TEST_P(RefusedWriteTable, FailsAndLeavesTheFolderAsItWas) {
    // The folder is prepared before the snapshot, so only changes made by the write count.
    GetParam().prepare(folder_);
    const auto before = NamesIn(folder_);
    EXPECT_FALSE(WriteFileSafely(PathOf(GetParam().target), "new contents"));
    EXPECT_EQ(NamesIn(folder_), before);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, RefusedWriteTable,
    testing::Values(RefusedWrite{"MissingFolder", [](const fs::path &) {}, "nowhere/song.nn"},
                    RefusedWrite{"FolderIsAFile",
                                 [](const fs::path &f) { WriteBytes((f / "data").string(), "x"); },
                                 "data/song.nn"},
                    RefusedWrite{"TargetIsAFolder",
                                 [](const fs::path &f) {
                                     // The folder has a file inside, so replacing the folder would
                                     // lose that file.
                                     fs::create_directory(f / "song.nn");
                                     WriteBytes((f / "song.nn/inside").string(), "kept");
                                 },
                                 "song.nn"},
                    // renaming over it would put a plain file in the device's place
                    RefusedWrite{"TargetIsAFifo",
                                 [](const fs::path &f) { ::mkfifo((f / "pipe").c_str(), 0600); },
                                 "pipe"}),
    [](const testing::TestParamInfo<RefusedWrite> &info) { return info.param.what; });

TEST_F(SafeFileWriterTest, WriteFailingPartWayKeepsTheOldFile) {
    const std::string path = PathOf("song.nn");
    WriteBytes(path, "the old song");
    {
        // The 1167-byte write exceeds the 100-byte limit and fails part way. The old contents must
        // survive, and the partial file must be gone.
        ScopedFileSizeLimit limit(100);
        EXPECT_FALSE(WriteFileSafely(path, std::string(1167, 'x')));
    }
    EXPECT_EQ(ReadBytes(path), "the old song");
    EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"song.nn"});
}

TEST_F(SafeFileWriterTest, ReadOnlyFileOrFolderIsNotReplaced) {
    // Root ignores permission bits, so the refusals below would not happen.
    if (RunningAsRoot())
        GTEST_SKIP() << "permission bits do not stop root";
    const std::string file = PathOf("locked.ini");
    WriteBytes(file, "old");
    // The file is read-only, so its old bytes must stay.
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_FALSE(WriteFileSafely(file, "new"));
    EXPECT_EQ(ReadBytes(file), "old");

    fs::create_directory(PathOf("shut"));
    WriteBytes(PathOf("shut/song.nn"), "old");
    // The folder has read and search but no write permission, so no new file can be made or
    // renamed into it.
    fs::permissions(PathOf("shut"), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(WriteFileSafely(PathOf("shut/song.nn"), "new"));
    EXPECT_EQ(ReadBytes(PathOf("shut/song.nn")), "old");
}

} // namespace
