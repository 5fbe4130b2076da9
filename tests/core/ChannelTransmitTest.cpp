// What a whole channel record and a bank change put on the wire.

#include "gs/ChannelTransmit.h"
#include "midi/SystemMessages.h"
#include "tests/support/RecordingMidiPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {
using Texts = std::vector<std::string>;

// One row of the bank table. map, variation and program go straight to TransmitBankAndProgram on
// channel index 3. expected lists the message texts in send order and is empty when nothing may go
// out.
struct BankCase {
    std::string name;
    int map;
    int variation;
    int program;
    Texts expected;
};

// gtest prints a parameter through this, so a failing row is shown by its name alone.
std::ostream &operator<<(std::ostream &out, const BankCase &bank) {
    return out << bank.name;
}

// A table of cases sent through an open recorder.
template <class Case> class RecordedTable : public testing::TestWithParam<Case> {
  protected:
    // The platform must be declared before the device, because members are built in declaration
    // order and the device is constructed from the platform.
    RecordingMidiPlatform platform{{"Port"}};
    CMidiOutDevice device{platform};
    void SetUp() override {
        ASSERT_TRUE(device.Open(0));
        // Clear drops whatever Open itself recorded, so each row compares only the messages of its
        // own call.
        platform.Clear();
    }
};

using BankTable = RecordedTable<BankCase>;

TEST_P(BankTable, BankOutsideTheDataRangeSendsNeitherBankNorProgram) {
    const BankCase &bank = GetParam();
    // Channel index 3 gives status bytes B3 and C3. The variation goes out on controller 0 and the
    // map on controller 20H. So the Ordinary row, with variation 8, map 1 and program 33, becomes
    // "B3 00 08", "B3 20 01", "C3 21".
    TransmitBankAndProgram(device, 3, bank.map, bank.variation, bank.program);
    EXPECT_EQ(platform.MessageTexts(), bank.expected);
}

// Map and variation must each lie in 0 to 127, or the row sends nothing at all. Each row's name
// becomes its test name, so names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Banks, BankTable,
    testing::Values(BankCase{"Ordinary", 1, 8, 33, {"B3 00 08", "B3 20 01", "C3 21"}},
                    BankCase{"HighestBank", 127, 127, 127, {"B3 00 7F", "B3 20 7F", "C3 7F"}},
                    BankCase{"VariationPastTheLa", 1, 130, 0, {}},
                    BankCase{"VariationBelowZero", 0, -1, 5, {}},
                    BankCase{"MapPastTheRange", 128, 0, 5, {}},
                    BankCase{"MapBelowZero", -3, 0, 5, {}},
                    // a program outside the list is left out on its own, the bank still goes
                    BankCase{"NoProgramSelected", 2, 0, -1, {"B3 00 00", "B3 20 02"}}),
    [](const auto &info) { return info.param.name; });

TEST(TransmitChannel, RecordWithAnImpossibleBankKeepsEverythingElse) {
    RecordingMidiPlatform platform{{"Port"}};
    CMidiOutDevice device{platform};
    ASSERT_TRUE(device.Open(0));
    platform.Clear();
    // The default record with variation 130 lies outside the 0 to 127 data range, so only the bank
    // controllers and the program change may drop out.
    TChannelData record = DefaultChannelValues(0);
    record.Map = 1;
    record.Variation = 130;
    record.Program = 4;

    TransmitChannel(device, 0, record);

    const Texts sent = platform.MessageTexts();
    // 28 is the 31 messages of a default record, less the two bank controllers and the program
    // change.
    ASSERT_EQ(sent.size(), 28u); // eight NRPNs of three controllers, then four levels
    // With no program change, the list now ends on the last level, controller 5DH at 0.
    EXPECT_EQ(sent.back(), "B0 5D 00");
    // Every message is checked, not only the tail, so a bank or program line anywhere fails and
    // prints its text.
    for (const std::string &text : sent)
        EXPECT_FALSE(text.starts_with("B0 00") || text.starts_with("B0 20") ||
                     text.starts_with("C0"))
            << text;
}

// Each part setting as it reaches the wire, on channel index 2 (part 3, GS
// block 13) unless the case names another.
struct PartSettingCase {
    std::string name;
    // A pointer to the record member, which ParameterOf maps to the parameter that goes on the
    // wire.
    ValueField field;
    int value;
    Texts expected;
    int channel = 2;
};

std::ostream &operator<<(std::ostream &out, const PartSettingCase &c) {
    return out << c.name;
}

using PartSettingWire = RecordedTable<PartSettingCase>;

TEST_P(PartSettingWire, RowSendsItsMessage) {
    const PartSettingCase &c = GetParam();
    TransmitParameter(device, c.channel, ParameterOf(c.field), c.value);
    EXPECT_EQ(platform.MessageTexts(), c.expected);
}

// The null RPN: both selector controllers at 7FH, closing every RPN row below.
const Texts kRpnCancel{"B2 65 7F", "B2 64 7F"};
// Appends the cancel after a row's select and data messages. Taking the list by value leaves the
// caller's copy untouched.
Texts Rpn(Texts selectAndData) {
    selectAndData.insert(selectAndData.end(), kRpnCancel.begin(), kRpnCancel.end());
    return selectAndData;
}

// Bend range is held at 24, which is 18H. Coarse tune sends semitones plus 40H, so -24 is 28H.
// Fine tune spreads 8192 steps per 100 cents around 2000H, so +1 cent is 2000H + 81 = 2051H, sent
// as 40H and 51H. Key shift also adds 40H, so -12 is 34H. Each GS exclusive ends with a checksum
// that brings address and data to a multiple of 80H: 40H + 13H + 16H + 34H = 9DH, and 9DH + 63H =
// 100H.
INSTANTIATE_TEST_SUITE_P(
    Rows, PartSettingWire,
    testing::Values(
        PartSettingCase{"PanLeft", &TChannelData::Pan, 0, {"B2 0A 00"}},
        PartSettingCase{"PanRight", &TChannelData::Pan, 127, {"B2 0A 7F"}},
        PartSettingCase{"BendRange", &TChannelData::BendRange, 12,
                        Rpn({"B2 65 00", "B2 64 00", "B2 06 0C"})},
        PartSettingCase{"BendRangeHeldAt24", &TChannelData::BendRange, 30,
                        Rpn({"B2 65 00", "B2 64 00", "B2 06 18"})},
        PartSettingCase{"CoarseTuneDown", &TChannelData::CoarseTune, -24,
                        Rpn({"B2 65 00", "B2 64 02", "B2 06 28"})},
        PartSettingCase{"CoarseTuneUp", &TChannelData::CoarseTune, 24,
                        Rpn({"B2 65 00", "B2 64 02", "B2 06 58"})},
        // -100 cents is 0000H, +50 is 3000H, and +100 stops at 3FFFH
        PartSettingCase{"FineTuneLowest", &TChannelData::FineTune, -100,
                        Rpn({"B2 65 00", "B2 64 01", "B2 06 00", "B2 26 00"})},
        PartSettingCase{"FineTuneHalfUp", &TChannelData::FineTune, 50,
                        Rpn({"B2 65 00", "B2 64 01", "B2 06 60", "B2 26 00"})},
        PartSettingCase{"FineTuneOneCent", &TChannelData::FineTune, 1,
                        Rpn({"B2 65 00", "B2 64 01", "B2 06 40", "B2 26 51"})},
        PartSettingCase{"FineTuneHighest", &TChannelData::FineTune, 100,
                        Rpn({"B2 65 00", "B2 64 01", "B2 06 7F", "B2 26 7F"})},
        PartSettingCase{"KeyShiftDown",
                        &TChannelData::KeyShift,
                        -12,
                        {"F0 41 10 42 12 40 13 16 34 63 F7"}},
        PartSettingCase{"VelocityDepth",
                        &TChannelData::VelocityDepth,
                        100,
                        {"F0 41 10 42 12 40 13 1A 64 2F F7"}},
        PartSettingCase{"VelocityOffset",
                        &TChannelData::VelocityOffset,
                        0,
                        {"F0 41 10 42 12 40 13 1B 00 12 F7"}},
        PartSettingCase{"RhythmPartDrumMap2",
                        &TChannelData::RhythmPart,
                        2,
                        {"F0 41 10 42 12 40 13 15 02 16 F7"}},
        PartSettingCase{"DrumChannelToNormal",
                        &TChannelData::RhythmPart,
                        0,
                        {"F0 41 10 42 12 40 10 15 00 1B F7"},
                        9},
        // Channel 10 is GS block 0, channel 11 block A, channel 1 block 1.
        PartSettingCase{"DrumChannelIsBlockZero",
                        &TChannelData::KeyShift,
                        0,
                        {"F0 41 10 42 12 40 10 16 40 5A F7"},
                        9},
        PartSettingCase{"ChannelElevenIsBlockA",
                        &TChannelData::KeyShift,
                        0,
                        {"F0 41 10 42 12 40 1A 16 40 50 F7"},
                        10},
        PartSettingCase{"ChannelOneIsBlockOne",
                        &TChannelData::KeyShift,
                        0,
                        {"F0 41 10 42 12 40 11 16 40 59 F7"},
                        0}),
    [](const auto &info) { return info.param.name; });

TEST(GsPartBlock, EveryChannelHasItsOwnBlockAndFindsItBack) {
    std::set<int> blocks;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        // Each channel's block goes into the set, so duplicates would shrink it.
        const std::uint8_t block = sysex::GsPartBlock(channel);
        blocks.insert(block);
        EXPECT_EQ(sysex::ChannelOfGsPartBlock(block), channel);
    }
    // A full-sized set shows that no two channels share a block, and the round trip above shows
    // that each block maps back to its own channel.
    EXPECT_EQ(blocks.size(), std::size_t(kChannelCount));
    // A block outside every channel's reads back as -1.
    EXPECT_EQ(sysex::ChannelOfGsPartBlock(0x20), -1);
}

TEST(TransmitChannel, PartSettingsAtTheirDefaultsSendNothingMore) {
    RecordingMidiPlatform platform{{"Port"}};
    CMidiOutDevice device{platform};
    ASSERT_TRUE(device.Open(0));
    platform.Clear();
    // In a default record no part setting differs from its default, so only the NRPNs, the levels,
    // the bank and the program go out.
    TransmitChannel(device, 0, DefaultChannelValues(0));
    const Texts plain = platform.MessageTexts();
    ASSERT_EQ(plain.size(), 31u); // 24 NRPN controllers, four levels, bank and program
    EXPECT_EQ(plain.back(), "C0 00");

    // Off its default a setting follows the program; with All every one does.
    TChannelData record = DefaultChannelValues(0);
    record.Pan = 20;
    platform.Clear();
    TransmitChannel(device, 0, record);
    Texts expected = plain;
    // Pan 20 is 14H, sent after the program change.
    expected.push_back("B0 0A 14");
    EXPECT_EQ(platform.MessageTexts(), expected);

    // The rhythm assignment goes before the bank, which it gives its meaning.
    platform.Clear();
    // PartSettings::All sends every part setting, even one at its default.
    TransmitChannel(device, 0, DefaultChannelValues(0), PartSettings::All);
    const Texts all = platform.MessageTexts();
    // 28, the index of the first bank controller in plain. In all, the rhythm exclusive takes this
    // place, and the bank and program follow one place later.
    const std::size_t bank = plain.size() - 3;
    ASSERT_GT(all.size(), plain.size() + 1);
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + bank, all.begin()));
    // Channel index 0 is GS block 1, and rhythm value 0 is normal. The checksum is 80H - (40H +
    // 11H + 15H + 00H) = 80H - 66H = 1AH.
    EXPECT_EQ(all[bank], "F0 41 10 42 12 40 11 15 00 1A F7");
    EXPECT_TRUE(std::equal(plain.begin() + bank, plain.end(), all.begin() + bank + 1));
    // After the program, the first part setting is pan at its default of 40H. The list ends on
    // velocity offset, also at 40H.
    EXPECT_EQ(all[plain.size() + 1], "B0 0A 40");
    EXPECT_EQ(all.back(), "F0 41 10 42 12 40 11 1B 40 54 F7");
}

TEST(TransmitChannel, TheDrumChannelSaysItsRhythmPartOnlyOffDrumMap1) {
    RecordingMidiPlatform platform{{"Port"}};
    CMidiOutDevice device{platform};
    ASSERT_TRUE(device.Open(0));
    platform.Clear();
    TChannelData record = DefaultChannelValues(kDrumChannel);
    // The drum channel's default record sends the same 31 messages as channel 0, with no rhythm
    // exclusive.
    TransmitChannel(device, kDrumChannel, record);
    const Texts plain = platform.MessageTexts();
    ASSERT_EQ(plain.size(), 31u);

    record.RhythmPart = kRhythmNormal;
    platform.Clear();
    TransmitChannel(device, kDrumChannel, record);
    Texts expected = plain;
    // Setting the drum channel to normal puts the rhythm exclusive just before the two bank
    // controllers and the program change. It uses block 0, the block of channel 10.
    expected.insert(expected.end() - 3, "F0 41 10 42 12 40 10 15 00 1B F7");
    EXPECT_EQ(platform.MessageTexts(), expected);
}
} // namespace
