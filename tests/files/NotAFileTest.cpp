// Every reader of the program's files meets a FIFO or a folder where a file
// should be: each refuses it at once, as a file that cannot be read.

#include "core/AppErrors.h"
#include "files/ChannelIni.h"
#include "FilesTestSupport.h"
#include "core/LineList.h"
#include "core/RegularFile.h"
#include "files/SettingsFile.h"

#include <functional>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Compares only the kValueFields against channel 0's defaults; the track name is not checked.
bool IsDefaults(const TChannelData &record) {
    const TChannelData defaults = DefaultChannelValues(0);
    return std::ranges::all_of(kValueFields,
                               [&](ValueField field) { return record.*field == defaults.*field; });
}

// One reader, and whether it treated the path as a file it cannot read.
struct ReaderCase {
    const char *what;
    std::function<bool(const std::string &path)> refuses;
};

// Each entry turns a reader's own way of failing into true: a status, a false return or the
// exception it throws. A reader that returns normally counts as not refusing; any other exception
// fails the test.
const ReaderCase kReaders[] = {
    {"RegularFile",
     [](const std::string &path) {
         return ReadRegularFile(path).status == RegularFileRead::Status::NotReadable;
     }},
    {"SettingsFile",
     [](const std::string &path) {
         return ReadSettingsFile(path).status == SettingsReadStatus::CannotLoad;
     }},
    {"ChannelIniLoad",
     [](const std::string &path) {
         // The record starts zero-filled, so IsDefaults holding after a failed load shows that the
         // loader still filled in channel 0's defaults.
         TChannelData record{};
         return !LoadChannelIni(path, record, 0) && IsDefaults(record);
     }},
    {"ChannelIniSave",
     [](const std::string &path) {
         try {
             SaveChannelIni(path, DefaultChannelValues(0), 0);
         } catch (const EIniWriteError &) {
             return true;
         }
         return false;
     }},
    {"NameList",
     [](const std::string &path) {
         try {
             ReadFileBytes(path);
         } catch (const EFOpenError &) {
             return true;
         }
         return false;
     }},
};

class NotAFileTable : public files_test::ScratchFolderTest,
                      public testing::WithParamInterface<std::tuple<ReaderCase, bool>> {};

TEST_P(NotAFileTable, IsRefusedAtOnce) {
    const auto &[reader, fifo] = GetParam();
    const std::string path = PathOf("data.file");
    if (fifo)
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    else
        fs::create_directory(path);
    // Opening a FIFO to read blocks until a writer comes; if the reader waits, the helper gives an
    // empty result instead of hanging the test.
    const auto refused = files_test::WithoutWaitingOnTheFifo(
        path, [&, &reader = reader] { return reader.refuses(path); });
    ASSERT_TRUE(refused.has_value()) << "waited for a writer";
    EXPECT_TRUE(*refused);
    // The reader must leave the FIFO or folder in place, and must create nothing beside it.
    EXPECT_EQ(fs::status(path).type(), fifo ? fs::file_type::fifo : fs::file_type::directory);
    EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"data.file"});
}

INSTANTIATE_TEST_SUITE_P(Readers, NotAFileTable,
                         testing::Combine(testing::ValuesIn(kReaders), testing::Bool()),
                         [](const testing::TestParamInfo<NotAFileTable::ParamType> &info) {
                             // Names each case by reader and kind, as in SettingsFileFifo or
                             // NameListFolder.
                             return std::string(std::get<0>(info.param).what) +
                                    (std::get<1>(info.param) ? "Fifo" : "Folder");
                         });

class RegularFileTest : public files_test::ScratchFolderTest {};

TEST_F(RegularFileTest, ReadsWholeOrUpToTheLimitAndTellsMissingFromUnreadable) {
    const std::string path = PathOf("file");
    files_test::WriteBytes(path, std::string("ab\0cd", 5));
    EXPECT_EQ(ReadRegularFile(path).bytes, std::string("ab\0cd", 5));
    // A limit of 3 keeps the first three bytes, the NUL included.
    EXPECT_EQ(ReadRegularFile(path, 3).bytes, std::string("ab\0", 3));
    // A path below a regular file counts as missing, the same as a name that does not exist.
    EXPECT_EQ(ReadRegularFile(path + "/below").status, RegularFileRead::Status::Missing);
    EXPECT_EQ(ReadRegularFile(PathOf("absent")).status, RegularFileRead::Status::Missing);
}

} // namespace
