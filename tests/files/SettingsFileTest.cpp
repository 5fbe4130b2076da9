/*
 * Tests the settings file: a 15-byte header followed by one 72-byte record for each of the 16
 * channels, 1167 bytes in all. SaveBankAs writes it and LoadSettingsInto reads it into a
 * ChannelBank. The tests check the exact layout, a round trip of varied records, and that trailing
 * bytes are ignored. Short, misheaded or foreign files must be refused with the channels left
 * unchanged. Further tests check that each Save As kind reports a failed write without harming the
 * old file, and that filter indices 1 to 4 map to kinds while others do not.
 */
#include "files/SettingsFile.h"

#include "files/FileMessages.h"
#include "FilesTestSupport.h"
#include "files/SaveAs.h"

#include <climits>

namespace {

using files_test::ReadBytes;
using files_test::ScopedFileSizeLimit;
using files_test::WorkedExampleChannels;
using files_test::WriteBytes;
namespace fs = std::filesystem;

const std::string kHeader("NN FILE HEADER\0", 15);

// Sixteen different records: negative offsets, extreme values, Shift-JIS
// names, an empty name and one that fills the field with no NUL.
ChannelBank VariedChannels() {
    ChannelBank channels;
    for (int index = 0; index < kChannelCount; ++index) {
        TChannelData &record = channels[index];
        record = DefaultChannelValues(index);
        for (std::size_t f = 0; f < kValueFields.size(); ++f)
            record.*kValueFields[f] = static_cast<std::int32_t>(index * 100 + f) - 64;
        SetTrackName(record, std::to_string(index + 1) + "ch");
    }
    SetTrackName(channels[1], "\x83\x73\x83\x41\x83\x6d");  // ピアノ
    SetTrackName(channels[2], "\xCB\xDF\xB1\xC9 \x8C\xB7"); // ﾋﾟｱﾉ 弦
    SetTrackName(channels[3], "");
    // Twelve letters fill the name field, leaving no NUL for the reader to stop at.
    std::copy_n("ABCDEFGHIJKL", kTrackNameSize, channels[4].TrackName);
    // The int32 extremes must survive the four-byte little-endian form.
    channels[5].VibRate = INT32_MIN;
    channels[5].Chorus = INT32_MAX;
    channels[6].Program = -1;
    return channels;
}

void ExpectSameRecords(const ChannelBank &actual, const ChannelBank &expected) {
    for (int index = 0; index < kChannelCount; ++index) {
        EXPECT_EQ(TrackNameOf(actual[index]), TrackNameOf(expected[index]))
            << "channel " << index + 1;
        for (ValueField field : kValueFields)
            EXPECT_EQ(actual[index].*field, expected[index].*field) << "channel " << index + 1;
    }
}

class SettingsFileTest : public files_test::ScratchFolderTest {};

TEST_F(SettingsFileTest, SavedFileOpensToTheSameSixteenRecords) {
    const ChannelBank saved = VariedChannels();
    const std::string path = PathOf("song.nn");
    ASSERT_TRUE(SaveBankAs(SaveAsKind::Settings, path, saved));

    const std::string bytes = ReadBytes(path);
    // 15 + 16 × 72 = 1167.
    ASSERT_EQ(bytes.size(), kSettingsFileSize);
    EXPECT_EQ(bytes.size(), 1167u);
    EXPECT_EQ(bytes.substr(0, 15), kHeader);
    // channel 16's record is the last 72 bytes, its -64-based numbers little-endian
    EXPECT_EQ(bytes.substr(1095, 5), std::string("16ch\0", 5));
    EXPECT_EQ(bytes.substr(1095 + 12, 4), std::string("\x9C\x05\x00\x00", 4)); // 15 * 100 - 64

    ChannelBank opened{};
    ASSERT_EQ(LoadSettingsInto(path, opened), SettingsReadStatus::Ok);
    ExpectSameRecords(opened, saved);
    // The name with no NUL reads back as all twelve letters.
    EXPECT_EQ(TrackNameOf(opened[4]), "ABCDEFGHIJKL");
}

TEST_F(SettingsFileTest, BytesAfterTheSixteenthRecordAreIgnored) {
    const ChannelBank saved = VariedChannels();
    // A valid file followed by extra bytes still loads, and only its first 1167 bytes are read.
    WriteBytes(PathOf("long.nn"), SaveAsBytes(SaveAsKind::Settings, saved) + "trailing bytes");
    ChannelBank opened{};
    ASSERT_EQ(LoadSettingsInto(PathOf("long.nn"), opened), SettingsReadStatus::Ok);
    ExpectSameRecords(opened, saved);
}

// Files that Open must refuse; the channels must stay exactly as they were.
struct RefusedFile {
    const char *what;
    std::string bytes;
};

std::string SettingsBytes() {
    return SaveAsBytes(SaveAsKind::Settings, VariedChannels());
}

class RefusedFileTable : public SettingsFileTest,
                         public testing::WithParamInterface<RefusedFile> {};

TEST_P(RefusedFileTable, IsRefusedAndChangesNoChannel) {
    WriteBytes(PathOf("bad.nn"), GetParam().bytes);
    ChannelBank channels = WorkedExampleChannels();
    const SettingsReadStatus status = LoadSettingsInto(PathOf("bad.nn"), channels);
    EXPECT_EQ(status, SettingsReadStatus::NotSettingsFile);
    EXPECT_EQ(MessageFor(status), kNotSettingsFileMessage);
    EXPECT_EQ(MessageFor(status), "このファイルは開けません");
    ExpectSameRecords(channels, WorkedExampleChannels());
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFileTable,
    testing::Values(
        RefusedFile{"Empty", ""}, RefusedFile{"HeaderWithoutItsZero", "NN FILE HEADER"},
        RefusedFile{"NonZeroFifteenthByte", "NN FILE HEADER!" + SettingsBytes().substr(15)},
        RefusedFile{"LowerCaseHeader", "nn file header" + SettingsBytes().substr(14)},
        RefusedFile{"HeaderOnly", kHeader},
        // the sixteenth record is one byte short
        RefusedFile{"EndsInsideTheLastRecord", SettingsBytes().substr(0, 1166)},
        RefusedFile{"EndsAfterTheFirstRecord", SettingsBytes().substr(0, 15 + 72)},
        RefusedFile{"MmlExport", SaveAsBytes(SaveAsKind::Mml, WorkedExampleChannels())},
        RefusedFile{"SmfExport", SaveAsBytes(SaveAsKind::Smf, WorkedExampleChannels())}),
    [](const testing::TestParamInfo<RefusedFile> &info) { return info.param.what; });

TEST_F(SettingsFileTest, MissingFileOrAFolderCannotBeLoaded) {
    fs::create_directory(PathOf("folder.nn"));
    for (const char *name : {"missing.nn", "folder.nn"}) {
        ChannelBank channels = WorkedExampleChannels();
        // Both a missing name and a folder give CannotLoad, not NotSettingsFile.
        const SettingsReadStatus status = LoadSettingsInto(PathOf(name), channels);
        EXPECT_EQ(status, SettingsReadStatus::CannotLoad) << name;
        EXPECT_EQ(MessageFor(status), "ロードできません");
        ExpectSameRecords(channels, WorkedExampleChannels());
    }
}

// Every kind of Save As must report a failed write and keep the old file.
class SaveAsFailureTable : public SettingsFileTest,
                           public testing::WithParamInterface<SaveAsKind> {};

TEST_P(SaveAsFailureTable, FailedSaveKeepsTheOldFile) {
    const ChannelBank channels = WorkedExampleChannels();
    EXPECT_FALSE(SaveBankAs(GetParam(), PathOf("no such folder/out"), channels));
    // A failed save into a missing folder must not create that folder.
    EXPECT_FALSE(fs::exists(PathOf("no such folder")));

    const std::string path = PathOf("out");
    WriteBytes(path, "old file");
    {
        ScopedFileSizeLimit limit(64); // every kind writes more than this
        EXPECT_FALSE(SaveBankAs(GetParam(), path, channels));
    }
    EXPECT_EQ(ReadBytes(path), "old file");
    // Only the old file remains, so no temporary file is left behind.
    EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"out"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, SaveAsFailureTable,
                         testing::Values(SaveAsKind::Mml, SaveAsKind::Smf, SaveAsKind::Settings));

TEST_F(SettingsFileTest, SaveAsWritesWhatTheWritersProduceAndOnlyForTheKnownKinds) {
    const ChannelBank channels = WorkedExampleChannels();
    // Filter indices 1 to 4 each give a kind, and saving writes exactly that kind's bytes.
    for (int index = 1; index <= 4; ++index) {
        const auto kind = SaveAsKindFromFilterIndex(index);
        ASSERT_TRUE(kind.has_value());
        const std::string path = PathOf("out" + std::to_string(index));
        ASSERT_TRUE(SaveBankAs(*kind, path, channels));
        EXPECT_EQ(ReadBytes(path), SaveAsBytes(*kind, channels));
    }
    // 2186 = 26 + 16 × 135: the tracks start at byte 26 and take 135 bytes for each channel. The
    // part-setting tests rely on this layout.
    EXPECT_EQ(SaveAsBytes(SaveAsKind::Smf, channels).size(), 2186u);
    for (int index : {0, 5, -1})
        EXPECT_FALSE(SaveAsKindFromFilterIndex(index).has_value()) << index;
    // 5 is outside the known kinds, so SaveBankAs refuses it and writes nothing.
    EXPECT_FALSE(SaveBankAs(static_cast<SaveAsKind>(5), PathOf("other"), channels));
    EXPECT_FALSE(fs::exists(PathOf("other")));
}

} // namespace
