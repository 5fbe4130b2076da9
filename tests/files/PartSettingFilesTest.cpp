// The part settings that the settings file cannot hold, in every file that
// can: the channel INI files, both exports and the full set-up; and the
// question before a settings file drops them.

#include "FilesTestSupport.h"
#include "files/ChannelIni.h"
#include "files/MmlWriter.h"
#include "files/SaveAs.h"
#include "files/SettingsFile.h"
#include "files/SmfWriter.h"
#include "gs/PartParameters.h"

#include <sstream>
#include <string>

namespace {
using files_test::ReadBytes;
using files_test::WorkedExampleChannels;
using files_test::WriteBytes;

// One row of the part group: the value set on channel 3, and the exact text or bytes that each
// file format must add for it.
struct SettingCase {
    std::string name;
    ValueField field;
    int value;
    std::string iniLine;  // under [Part]
    std::string mml;      // the setting on its channel's line of the Part block
    std::string smf;      // the events it adds to channel 3's track, as hex
    // Where they go: after the track's first events of this many bytes, or
    // at the end of its set-up.
    std::size_t smfAfter = std::string::npos;
};

// Lets the test framework print a case by its name.
std::ostream &operator<<(std::ostream &out, const SettingCase &c) {
    return out << c.name;
}

// Every value here is off its default, so each file has something to write. In the SMF hex, each
// two-digit group is one byte.
const SettingCase kSettings[] = {
    {"Pan", &TChannelData::Pan, 0, "Pan=0", "y10,0", "00 B2 0A 00"},
    {"BendRange", &TChannelData::BendRange, 12, "BendRange=12",
     "y101,0 y100,0 y6,12 y101,127 y100,127",
     "00 B2 65 00 00 B2 64 00 00 B2 06 0C 00 B2 65 7F 00 B2 64 7F"},
    {"CoarseTune", &TChannelData::CoarseTune, -5, "CoarseTune=-5",
     "y101,0 y100,2 y6,59 y101,127 y100,127",
     "00 B2 65 00 00 B2 64 02 00 B2 06 3B 00 B2 65 7F 00 B2 64 7F"},
    {"FineTune", &TChannelData::FineTune, 50, "FineTune=50",
     "y101,0 y100,1 y6,96 y38,0 y101,127 y100,127",
     "00 B2 65 00 00 B2 64 01 00 B2 06 60 00 B2 26 00 00 B2 65 7F 00 B2 64 7F"},
    {"KeyShift", &TChannelData::KeyShift, 12, "KeyShift=12",
     "XxF0,x41,x10,x42,x12,x40,x13,x16,x4C,x4B,xF7", "00 F0 0A 41 10 42 12 40 13 16 4C 4B F7"},
    {"VelocityDepth", &TChannelData::VelocityDepth, 100, "VelocityDepth=100",
     "XxF0,x41,x10,x42,x12,x40,x13,x1A,x64,x2F,xF7", "00 F0 0A 41 10 42 12 40 13 1A 64 2F F7"},
    {"VelocityOffset", &TChannelData::VelocityOffset, 0, "VelocityOffset=0",
     "XxF0,x41,x10,x42,x12,x40,x13,x1B,x00,x12,xF7", "00 F0 0A 41 10 42 12 40 13 1B 00 12 F7"},
    // The bank and program follow again in the MML, and come after it in the
    // Standard MIDI File (after volume and expression), so that the module
    // takes the program as a drum set.
    {"RhythmPart", &TChannelData::RhythmPart, 2, "RhythmPart=2",
     "XxF0,x41,x10,x42,x12,x40,x13,x15,x02,x16,xF7 H8,1@33",
     "00 F0 0A 41 10 42 12 40 13 15 02 16 F7", 8},
};

// Formats bytes as upper-case two-digit hex groups separated by single spaces, the form of
// SettingCase::smf. For the bytes 0x00 0xB2 it gives "00 B2"; no bytes give an empty string.
std::string Hex(std::string_view bytes) {
    std::string text;
    char buffer[4];
    for (unsigned char byte : bytes) {
        // The buffer holds two digits, a space and the NUL, so each byte fits exactly.
        std::snprintf(buffer, sizeof buffer, "%02X ", byte);
        text += buffer;
    }
    // Drops the space after the last group.
    if (!text.empty())
        text.pop_back();
    return text;
}

// Index 2 is channel 3, the channel whose track the SMF test inspects.
ChannelBank WithSetting(const SettingCase &c) {
    ChannelBank channels = WorkedExampleChannels();
    channels[2].*c.field = c.value;
    return channels;
}

class PartSettingFiles : public files_test::ScratchFolderTest,
                         public testing::WithParamInterface<SettingCase> {};

TEST_P(PartSettingFiles, IniFileKeepsItUnderItsKeyAndReadsItBack) {
    const SettingCase &c = GetParam();
    TChannelData record = DefaultChannelValues(0);
    record.*c.field = c.value;
    SaveChannelIni(PathOf("a.ini"), record, 0);
    const std::string text = ReadBytes(PathOf("a.ini"));
    // The key must sit directly under the [Part] heading, with a newline on each side of it.
    EXPECT_NE(text.find("[Part]\n" + c.iniLine + "\n"), std::string::npos) << text;

    TChannelData read = DefaultChannelValues(0);
    ASSERT_TRUE(LoadChannelIni(PathOf("a.ini"), read, 0));
    EXPECT_EQ(read.*c.field, c.value);

    // Back at its default over a file that has the key, the key follows.
    record.*c.field = ParameterOf(c.field).defaultValue;
    SaveChannelIni(PathOf("a.ini"), record, 0);
    // Seeding the field with c.value shows that the reload overwrote it rather than leaving it
    // untouched.
    read.*c.field = c.value;
    LoadChannelIni(PathOf("a.ini"), read, 0);
    EXPECT_EQ(read.*c.field, ParameterOf(c.field).defaultValue);
}

TEST_P(PartSettingFiles, MmlWritesItInThePartBlockAfterTheEnvelope) {
    const SettingCase &c = GetParam();
    std::ostringstream plain, with;
    // The same worked example with and without the setting, so the only difference is the added
    // Part block.
    WriteMml(plain, WorkedExampleChannels());
    WriteMml(with, WithSetting(c));
    // Everything before is as it was; only the block is added.
    EXPECT_EQ(with.str(), plain.str() + "\n/*   Part\t*/\n0C " + c.mml + "\n");
}

TEST_P(PartSettingFiles, MidiFileAddsItToItsChannelsTrack) {
    const SettingCase &c = GetParam();
    std::ostringstream plain, with;
    WriteSmf(plain, WorkedExampleChannels());
    WriteSmf(with, WithSetting(c));
    const std::string before = plain.str(), after = with.str();
    const std::string added = c.smf;
    // Each byte takes three characters of hex text except the last, which has no trailing space.
    // The 11 characters of "00 B2 0A 00" give (11 + 1) / 3 = 4 bytes.
    const std::size_t addedBytes = (added.size() + 1) / 3;
    ASSERT_EQ(after.size(), before.size() + addedBytes);
    // Channel 3's track: header at 26 + 2 * 135; its events end 4 bytes
    // (delay and end of track) before the next header.
    constexpr std::size_t kTrack = 26 + 2 * 135;
    // By default the new events go just before the closing delay and end of track, at 296 + 135 -
    // 4 = 427. For RhythmPart, smfAfter 8 puts them at 296 + 8 + 8 = 312.
    const std::size_t end =
        c.smfAfter == std::string::npos ? kTrack + 135 - 4 : kTrack + 8 + c.smfAfter;
    EXPECT_EQ(before.substr(0, kTrack + 4), after.substr(0, kTrack + 4)); // up to the length
    // The unchanged track's length is 0x7F, its 135 bytes less the 8-byte header, so only the low
    // byte grows by the added count. For Pan it becomes 0x83.
    EXPECT_EQ(Hex(after.substr(kTrack + 4, 4)), Hex(std::string{0, 0, 0, char(0x7F + addedBytes)}));
    EXPECT_EQ(after.substr(kTrack + 8, end - kTrack - 8), before.substr(kTrack + 8, end - kTrack - 8));
    EXPECT_EQ(Hex(after.substr(end, addedBytes)), c.smf);
    // Everything after the insertion, later tracks included, is only shifted.
    EXPECT_EQ(after.substr(end + addedBytes), before.substr(end));
}

INSTANTIATE_TEST_SUITE_P(Rows, PartSettingFiles, testing::ValuesIn(kSettings),
                         [](const auto &info) { return info.param.name; });

TEST(PartSettingFiles, EveryRowOfThePartGroupHasACase) {
    // Keeps the table complete: a row added to the part group without a case here fails.
    EXPECT_EQ(ParametersOf(PartGroup::Part).size(), std::size(kSettings));
}

class PartSettingIni : public files_test::ScratchFolderTest {};

TEST_F(PartSettingIni, DefaultsAddNoKeyAndMissingKeysGiveTheDefaults) {
    SaveChannelIni(PathOf("a.ini"), DefaultChannelValues(0), 0);
    // With every part setting at its default, no [Part] section is written.
    EXPECT_EQ(ReadBytes(PathOf("a.ini")).find("[Part]"), std::string::npos);

    // An unparsable value and absent keys both give the defaults, even over values set before the
    // load.
    WriteBytes(PathOf("b.ini"), "[Part]\nPan=oops\n");
    TChannelData read = DefaultChannelValues(0);
    read.Pan = 3;
    read.KeyShift = 7;
    LoadChannelIni(PathOf("b.ini"), read, 0);
    // 64 is Pan's default, and it replaces the 3 set above.
    EXPECT_EQ(read.Pan, 64);
    EXPECT_EQ(read.KeyShift, 0);
}

// The rhythm assignment starts at drum map 1 on channel 10 and at normal on
// every other channel: each file says it only where it differs from that.
struct ChannelDefaultCase {
    std::string name;
    int channel;
    int value;
    bool offDefault;
};

std::ostream &operator<<(std::ostream &out, const ChannelDefaultCase &c) {
    return out << c.name;
}

class RhythmPartDefault : public files_test::ScratchFolderTest,
                          public testing::WithParamInterface<ChannelDefaultCase> {};

TEST_P(RhythmPartDefault, FilesSayItOnlyOffTheChannelsOwnDefault) {
    const ChannelDefaultCase &c = GetParam();
    ChannelBank channels = DefaultChannelBank();
    SetTrackName(channels[c.channel], "0B"); // the MML writes named channels
    // offDefault is true when the value differs from that channel's own start value: 1 on channel
    // 10 (index 9), 0 on the others.
    channels[c.channel].RhythmPart = c.value;
    std::ostringstream mml, smf, defaultSmf;
    WriteMml(mml, channels);
    WriteSmf(smf, channels);
    // Compared with the SMF of the all-default bank, any extra bytes mean the setting was written.
    WriteSmf(defaultSmf, DefaultChannelBank());
    EXPECT_EQ(mml.str().find("/*   Part") != std::string::npos, c.offDefault);
    EXPECT_EQ(smf.str() != defaultSmf.str(), c.offDefault);
    // The loss question is asked only if the settings file would drop something.
    EXPECT_EQ(!SettingsLossQuestion(SaveAsKind::Settings, channels).empty(), c.offDefault);

    SaveChannelIni(PathOf("c.ini"), channels[c.channel], c.channel);
    EXPECT_EQ(ReadBytes(PathOf("c.ini")).find("RhythmPart=") != std::string::npos, c.offDefault);
    TChannelData read = DefaultChannelValues(c.channel);
    // -1 matches no valid assignment, so the check below proves the load set the value even when
    // the file had no key.
    read.RhythmPart = -1;
    LoadChannelIni(PathOf("c.ini"), read, c.channel);
    EXPECT_EQ(read.RhythmPart, c.value);
}

INSTANTIATE_TEST_SUITE_P(Channels, RhythmPartDefault,
                         testing::Values(ChannelDefaultCase{"DrumChannelAtDrumMap1", 9, 1, false},
                                         ChannelDefaultCase{"DrumChannelSetToNormal", 9, 0, true},
                                         ChannelDefaultCase{"DrumChannelAtDrumMap2", 9, 2, true},
                                         ChannelDefaultCase{"FirstChannelNormal", 0, 0, false},
                                         ChannelDefaultCase{"FirstChannelAtDrumMap1", 0, 1, true},
                                         ChannelDefaultCase{"EleventhChannelAtDrumMap2", 10, 2,
                                                            true}),
                         [](const auto &info) { return info.param.name; });

TEST(RhythmPartDefault, SettingsAndOlderFullSetUpsGiveEachChannelItsOwn) {
    std::ostringstream nn;
    WriteSettingsFile(nn, DefaultChannelBank());
    // A full set-up written before the rhythm assignment was kept: no entry.
    const std::string olderNnx = nn.str() + std::string(kPartSettingsTag) + std::string(1, '\0');
    for (const std::string &bytes : {nn.str(), olderNnx}) {
        const SettingsReadResult read = ParseSettingsFile(bytes);
        ASSERT_EQ(read.status, SettingsReadStatus::Ok);
        // Both files must give drum map 1 on kDrumChannel and normal on every other channel.
        for (int channel = 0; channel < kChannelCount; ++channel)
            EXPECT_EQ(read.channels[channel].RhythmPart,
                      channel == kDrumChannel ? kRhythmDrumMap1 : kRhythmNormal)
                << channel;
    }
}

// Every field of every channel, the part settings included, differs.
ChannelBank Scrambled() {
    ChannelBank channels;
    for (std::size_t index = 0; index < channels.size(); ++index) {
        SetTrackName(channels[index], "ch" + std::to_string(index));
        int at = 0;
        for (ValueField field : kAllValueFields)
            channels[index].*field = static_cast<int>(index) * 31 - at++ * 7;
    }
    return channels;
}

class FullSetUpTest : public files_test::ScratchFolderTest {};

TEST_F(FullSetUpTest, RoundTripsEveryFieldAndBeginsWithTheSettingsFile) {
    const ChannelBank channels = Scrambled();
    ASSERT_TRUE(SaveBankAs(SaveAsKind::FullSetUp, PathOf("set.nnx"), channels));
    const std::string bytes = ReadBytes(PathOf("set.nnx"));
    // The full set-up opens with the exact bytes of a settings file for the same bank.
    EXPECT_EQ(bytes.substr(0, kSettingsFileSize), SaveAsBytes(SaveAsKind::Settings, channels));

    // The bank starts zeroed, so every matching field must have come from the file.
    ChannelBank read{};
    ASSERT_EQ(LoadSettingsInto(PathOf("set.nnx"), read), SettingsReadStatus::Ok);
    for (int index = 0; index < kChannelCount; ++index) {
        EXPECT_EQ(TrackNameOf(read[index]), TrackNameOf(channels[index]));
        for (ValueField field : kAllValueFields)
            EXPECT_EQ(read[index].*field, channels[index].*field) << index;
    }
}

TEST_F(FullSetUpTest, SettingsFileReadsWithThePartSettingsAtTheirDefaults) {
    ASSERT_TRUE(SaveBankAs(SaveAsKind::Settings, PathOf("set.nn"), Scrambled()));
    ChannelBank read{};
    ASSERT_EQ(LoadSettingsInto(PathOf("set.nn"), read), SettingsReadStatus::Ok);
    // A .nn file cannot carry the part settings, so each channel reads them back at its own
    // defaults despite the scrambled values that were saved.
    for (int index = 0; index < kChannelCount; ++index)
        EXPECT_TRUE(PartSettingsOffDefault(read[index], index).empty()) << index;
}

TEST_F(FullSetUpTest, UnknownEntriesAreSkippedAndACutExtensionRefused) {
    const ChannelBank channels = Scrambled();
    std::string bytes = SaveAsBytes(SaveAsKind::FullSetUp, channels);
    // The test takes the byte 8 past the settings part as the entry count of the part-settings
    // extension.
    const std::size_t count = kSettingsFileSize + 8;
    // An entry of a later version before ours: skipped, ours still read.
    std::string later = bytes;
    // Raising the count by one and inserting a named entry, with one four-byte value per channel,
    // right after it puts an unknown entry before the known one.
    later[count] = static_cast<char>(later[count] + 1);
    later.insert(count + 1, std::string("Later\0", 6) + std::string(kChannelCount * 4, '\x01'));
    SettingsReadResult read = ParseSettingsFile(later);
    ASSERT_EQ(read.status, SettingsReadStatus::Ok);
    // Values from two channels show that the known entry was still found after the unknown one was
    // skipped.
    EXPECT_EQ(read.channels[5].Pan, channels[5].Pan);
    EXPECT_EQ(read.channels[15].VelocityOffset, channels[15].VelocityOffset);

    // The file is cut before the count byte, three bytes into the entries, or one byte short of
    // the end. Each cut is refused as a whole rather than read in part.
    for (std::size_t cut : {count, count + 3, bytes.size() - 1}) {
        const SettingsReadResult cutRead = ParseSettingsFile(bytes.substr(0, cut));
        EXPECT_EQ(cutRead.status, SettingsReadStatus::NotSettingsFile) << cut;
    }
}

TEST(SettingsLossQuestion, NamesWhatASettingsFileCannotKeepByChannel) {
    ChannelBank channels = WorkedExampleChannels();
    // The worked example has every part setting at its default, so there is no question.
    EXPECT_EQ(SettingsLossQuestion(SaveAsKind::Settings, channels), "");
    channels[1].Pan = 0;
    channels[1].KeyShift = 2;
    channels[15].FineTune = -3;
    // One line for each affected channel, numbered from 1 (indices 1 and 15 become channels 2 and
    // 16), lists that channel's dropped settings.
    const std::string question = SettingsLossQuestion(SaveAsKind::Settings, channels);
    EXPECT_EQ(question, "設定ﾌｧｲﾙ(*.nn)には次の設定を保存できません\n"
                        "ﾁｬﾈﾙ2: ﾊﾟﾝ, ｷｰｼﾌﾄ\n"
                        "ﾁｬﾈﾙ16: ﾌｧｲﾝﾁｭｰﾝ\n"
                        "このまま保存しますか? (全て保存するには *.nnx を選んでください)");
    // Only a settings file loses anything; the other kinds keep or export every part setting.
    for (SaveAsKind other : {SaveAsKind::FullSetUp, SaveAsKind::Mml, SaveAsKind::Smf})
        EXPECT_EQ(SettingsLossQuestion(other, channels), "");
}
} // namespace
