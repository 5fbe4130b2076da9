/*
 * Checks the channel record's byte layout and its track-name rules: fields are written
 * little-endian at fixed offsets and read back unchanged, a set name is cut to 11 bytes without
 * splitting a two-byte character, a read name stops at the 12-byte field, and copying values keeps
 * the target's name.
 */
#include "gs/ChannelData.h"

#include <gtest/gtest.h>

#include <string>

TEST(ChannelData, RecordBytesAreLittleEndianAtTheirOffsets) {
    TChannelData record = DefaultChannelValues(0);
    SetTrackName(record, "0C");
    // -64 is written as a 4-byte two's-complement value, C0 FF FF FF; comparing it with 0xC0 shows
    // the bytes come out unsigned.
    record.VibRate = -64;
    // Distinct bytes show their order: lowest first at offset 68.
    record.Chorus = 0x01020304;
    const auto bytes = RecordToBytes(record);
    EXPECT_EQ(bytes[0], '0');
    EXPECT_EQ(bytes[1], 'C');
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ((std::vector<int>{bytes[12], bytes[13], bytes[14], bytes[15]}),
              (std::vector<int>{0xC0, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(bytes[56], 100); // Volume
    EXPECT_EQ(bytes[60], 127); // Expression
    EXPECT_EQ(bytes[64], 40);  // Reverb
    EXPECT_EQ((std::vector<int>{bytes[68], bytes[69], bytes[70], bytes[71]}),
              (std::vector<int>{4, 3, 2, 1}));

    const TChannelData back = RecordFromBytes(bytes, 0);
    // Decoding from offset 0 and encoding again must give the same bytes.
    EXPECT_EQ(RecordToBytes(back), bytes);
}

struct NameCase {
    std::string given;
    std::string stored;
};

class TrackNameTable : public testing::TestWithParam<NameCase> {};

TEST_P(TrackNameTable, NameIsBoundedToElevenBytesWithoutSplittingACharacter) {
    TChannelData record;
    SetTrackName(record, GetParam().given);
    EXPECT_EQ(TrackNameOf(record), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Names, TrackNameTable,
    testing::Values(NameCase{"", ""}, NameCase{"0A", "0A"}, NameCase{"Piano Left", "Piano Left"},
                    NameCase{"12345678901", "12345678901"}, NameCase{"123456789012345", "12345678901"},
                    // five two-byte characters and one more: the sixth would need bytes 11 and 12
                    NameCase{"\x83\x73\x83\x41\x83\x6d\x83\x73\x83\x41\x83\x6d",
                             "\x83\x73\x83\x41\x83\x6d\x83\x73\x83\x41"},
                    // a one-byte kana fits in the last byte
                    NameCase{"1234567890\xB1\xB2", "1234567890\xB1"},
                    NameCase{"1234567890\x83\x41", "1234567890"}));

TEST(ChannelData, NameWithoutTerminatorIsBoundedToTheField) {
    TChannelData record;
    for (char &c : record.TrackName)
        c = 'x';
    // All 12 bytes are read and nothing beyond them, though no terminator is there.
    EXPECT_EQ(TrackNameOf(record), std::string(12, 'x'));
}

TEST(ChannelData, CopyValuesLeavesTheNameAlone) {
    TChannelData from = DefaultChannelValues(0);
    from.Attack = -3;
    SetTrackName(from, "src");
    TChannelData to;
    SetTrackName(to, "dst");
    // Volume comes from the default values of `from`, so `to` gets 100 along with Attack while
    // keeping its own name.
    CopyValues(from, to);
    EXPECT_EQ(TrackNameOf(to), "dst");
    EXPECT_EQ(to.Attack, -3);
    EXPECT_EQ(to.Volume, 100);
}
