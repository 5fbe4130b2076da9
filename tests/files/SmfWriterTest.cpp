/*
 * Checks the bytes WriteSmf produces. Smf runs WriteSmf into a string stream and returns the
 * bytes. TrackOf cuts one channel's track out of the result by fixed offsets. The expected tracks
 * come from two literal tables, and DefaultTrackOn moves one of them to another channel. The
 * worked example must match exactly, track names must leave no trace, and every value field must
 * be held within a seven-bit data byte without disturbing the rest of its track.
 */
#include "files/SmfWriter.h"

#include "FilesTestSupport.h"

#include <climits>
#include <cstdint>
#include <sstream>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using files_test::WorkedExampleChannels;

// kFirstTrack is the length of kHeaderAndConductor (3 rows: 9 + 9 + 8 = 26 bytes), so the first
// channel track starts right after it. kTrackSize is the length of each track table below (9 rows
// of 15 = 135). TrackOf relies on every channel's track having that same length.
constexpr std::size_t kFirstTrack = 26;
constexpr std::size_t kTrackSize = 135;

// Converting each char to uint8_t is modular, so bytes at or above 0x80 keep their value even
// where char is signed.
Bytes Smf(const ChannelBank &channels) {
    std::ostringstream out;
    WriteSmf(out, channels);
    const std::string text = out.str();
    return Bytes(text.begin(), text.end());
}

// Takes the track of a 0-based channel index by fixed offset, with no bounds check. For example,
// channel 5 starts at 26 + 5 * 135 = 701, so the caller must know the file is long enough.
Bytes TrackOf(const Bytes &file, int channel) {
    const auto begin =
        file.begin() + static_cast<std::ptrdiff_t>(kFirstTrack + channel * kTrackSize);
    return Bytes(begin, begin + kTrackSize);
}

const Bytes kHeaderAndConductor{0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00,
                                0x01, 0x00, 0x11, 0x00, 0x30, 0x4D, 0x54, 0x72, 0x6B,
                                0x00, 0x00, 0x00, 0x04, 0x00, 0xFF, 0x2F, 0x00};

// The track of MIDI channel 1 at the start-up values.
const Bytes kDefaultTrack{
    0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x7F, 0x00, 0xB0, 0x07, 0x64, 0x00, 0xB0, 0x0B,
    0x7F, 0x00, 0xB0, 0x00, 0x00, 0x00, 0xB0, 0x20, 0x00, 0x00, 0xC0, 0x00, 0x00, 0xB0, 0x5B,
    0x28, 0x00, 0xB0, 0x5D, 0x00, 0x00, 0xB0, 0x63, 0x01, 0x00, 0xB0, 0x62, 0x08, 0x00, 0xB0,
    0x06, 0x40, 0x00, 0xB0, 0x63, 0x01, 0x00, 0xB0, 0x62, 0x09, 0x00, 0xB0, 0x06, 0x40, 0x00,
    0xB0, 0x63, 0x01, 0x00, 0xB0, 0x62, 0x0A, 0x00, 0xB0, 0x06, 0x40, 0x00, 0xB0, 0x63, 0x01,
    0x00, 0xB0, 0x62, 0x20, 0x00, 0xB0, 0x06, 0x40, 0x00, 0xB0, 0x63, 0x01, 0x00, 0xB0, 0x62,
    0x21, 0x00, 0xB0, 0x06, 0x40, 0x00, 0xB0, 0x63, 0x01, 0x00, 0xB0, 0x62, 0x63, 0x00, 0xB0,
    0x06, 0x40, 0x00, 0xB0, 0x63, 0x01, 0x00, 0xB0, 0x62, 0x64, 0x00, 0xB0, 0x06, 0x40, 0x00,
    0xB0, 0x63, 0x01, 0x00, 0xB0, 0x62, 0x66, 0x00, 0xB0, 0x06, 0x40, 0x30, 0xFF, 0x2F, 0x00};

// The worked example's track of MIDI channel 3.
const Bytes kExampleTrack{
    0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x7F, 0x00, 0xB2, 0x07, 0x6E, 0x00, 0xB2, 0x0B,
    0x5A, 0x00, 0xB2, 0x00, 0x08, 0x00, 0xB2, 0x20, 0x01, 0x00, 0xC2, 0x21, 0x00, 0xB2, 0x5B,
    0x00, 0x00, 0xB2, 0x5D, 0x0A, 0x00, 0xB2, 0x63, 0x01, 0x00, 0xB2, 0x62, 0x08, 0x00, 0xB2,
    0x06, 0x4A, 0x00, 0xB2, 0x63, 0x01, 0x00, 0xB2, 0x62, 0x09, 0x00, 0xB2, 0x06, 0x3B, 0x00,
    0xB2, 0x63, 0x01, 0x00, 0xB2, 0x62, 0x0A, 0x00, 0xB2, 0x06, 0x7F, 0x00, 0xB2, 0x63, 0x01,
    0x00, 0xB2, 0x62, 0x20, 0x00, 0xB2, 0x06, 0x2C, 0x00, 0xB2, 0x63, 0x01, 0x00, 0xB2, 0x62,
    0x21, 0x00, 0xB2, 0x06, 0x4F, 0x00, 0xB2, 0x63, 0x01, 0x00, 0xB2, 0x62, 0x63, 0x00, 0xB2,
    0x06, 0x00, 0x00, 0xB2, 0x63, 0x01, 0x00, 0xB2, 0x62, 0x64, 0x00, 0xB2, 0x06, 0x4C, 0x00,
    0xB2, 0x63, 0x01, 0x00, 0xB2, 0x62, 0x66, 0x00, 0xB2, 0x06, 0x3D, 0x30, 0xFF, 0x2F, 0x00};

// The default track moved to another channel: in it only the status bytes
// have B or C as their high digit.
Bytes DefaultTrackOn(int channel) {
    Bytes track = kDefaultTrack;
    for (std::uint8_t &b : track) {
        // OR-ing sets the low digit to the channel index, so for channel 5, 0xB0 becomes 0xB5.
        // This relies on every status byte in the default track having 0 as its low digit.
        if (b == 0xB0 || b == 0xC0)
            b = static_cast<std::uint8_t>(b | channel);
    }
    return track;
}

TEST(SmfWriter, WorkedExampleIsWrittenExactly) {
    const Bytes file = Smf(WorkedExampleChannels());
    // ASSERT ends the test on a wrong size, so the TrackOf calls below never read past the end of
    // the file.
    ASSERT_EQ(file.size(), kSmfFileSize);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + kFirstTrack), kHeaderAndConductor);
    // Pins the layout constants: the track of channel index 2, the only one that differs, starts
    // at 26 + 2 * 135 = 296.
    EXPECT_EQ(kFirstTrack + 2 * kTrackSize, 296u);
    // Every other channel must equal the default track moved to its own channel, so a setting
    // leaking out of channel index 2 shows up as a mismatch.
    for (int channel = 0; channel < kChannelCount; ++channel)
        EXPECT_EQ(TrackOf(file, channel), channel == 2 ? kExampleTrack : DefaultTrackOn(channel))
            << "channel index " << channel;
}

TEST(SmfWriter, NamesAreNotWrittenAndUnnamedChannelsAreWrittenAlike) {
    ChannelBank named;
    named = DefaultChannelBank();
    ChannelBank unnamed = named;
    // Every record gets the same name, yet the bytes must still equal those of the unnamed bank,
    // so names are not written.
    for (TChannelData &record : named)
        SetTrackName(record, "Piano");
    EXPECT_EQ(Smf(named), Smf(unnamed));
}

// A value outside 0..127 must not become a byte that reads as a status byte;
// it is held to the nearest end, and values in range go out unchanged.
struct ClampCase {
    const char *what;
    // Pointer to the TChannelData member to set; the test writes through it on channel index 5
    // only.
    ValueField field;
    std::int32_t value;
    // Index within the 135-byte track, counted from the track's first byte; for example, Volume's
    // data byte is at 11.
    std::size_t trackOffset; // of the data byte
    std::uint8_t expected;
};

// A value-parameterized suite: each ClampCase row becomes one test instance.
class SmfClampTable : public testing::TestWithParam<ClampCase> {};

TEST_P(SmfClampTable, DataBytesStayWithinSevenBits) {
    const ClampCase &c = GetParam();
    ChannelBank channels;
    channels = DefaultChannelBank();
    // .* writes the row's value through the member pointer. Only channel index 5 changes, and
    // every other field keeps its default.
    channels[5].*c.field = c.value;
    const Bytes track = TrackOf(Smf(channels), 5);
    EXPECT_EQ(track[c.trackOffset], c.expected);
    // nothing else in the track moved
    Bytes rest = track;
    // Puts the default byte back at the checked offset. The comparison that follows then fails
    // only if the value disturbed some other byte, for example by making the track longer.
    rest[c.trackOffset] = DefaultTrackOn(5)[c.trackOffset];
    EXPECT_EQ(rest, DefaultTrackOn(5));
}

// Per the rows, plain fields pass 0..127 unchanged and hold other values to 0x00 or 0x7F. Offset
// fields such as VibRate map -64..63 onto 0..127 (-64 gives 0x00, 63 gives 0x7F) and hold values
// beyond that range. INT32_MAX and INT32_MIN must not overflow into a wrong byte. The name
// generator uses each row's what, so those must be distinct identifiers.
INSTANTIATE_TEST_SUITE_P(
    Values, SmfClampTable,
    testing::Values(ClampCase{"VolumeZero", &TChannelData::Volume, 0, 11, 0x00},
                    ClampCase{"VolumeTop", &TChannelData::Volume, 127, 11, 0x7F},
                    ClampCase{"VolumeAbove", &TChannelData::Volume, 128, 11, 0x7F},
                    ClampCase{"VolumeFarAbove", &TChannelData::Volume, 300, 11, 0x7F},
                    ClampCase{"ExpressionBelow", &TChannelData::Expression, -1, 15, 0x00},
                    ClampCase{"VariationAbove", &TChannelData::Variation, 200, 19, 0x7F},
                    ClampCase{"MapBelow", &TChannelData::Map, -5, 23, 0x00},
                    ClampCase{"NoProgramSelected", &TChannelData::Program, -1, 26, 0x00},
                    ClampCase{"ProgramTop", &TChannelData::Program, 127, 26, 0x7F},
                    ClampCase{"ChorusAbove", &TChannelData::Chorus, 128, 34, 0x7F},
                    ClampCase{"OffsetLowest", &TChannelData::VibRate, -64, 46, 0x00},
                    ClampCase{"OffsetHighest", &TChannelData::VibRate, 63, 46, 0x7F},
                    ClampCase{"OffsetBelow", &TChannelData::VibRate, -65, 46, 0x00},
                    ClampCase{"OffsetAbove", &TChannelData::Release, 64, 130, 0x7F},
                    ClampCase{"OffsetAtIntMax", &TChannelData::Cutoff, INT32_MAX, 82, 0x7F},
                    ClampCase{"OffsetAtIntMin", &TChannelData::Attack, INT32_MIN, 106, 0x00}),
    [](const testing::TestParamInfo<ClampCase> &info) { return info.param.what; });

} // namespace
