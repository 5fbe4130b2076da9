/*
 * Checks two wire rules: a table of byte sequences is run through wire::IsChannelMessage and
 * wire::IsCompleteSysEx, and SoundingNotes follows outgoing traffic. SoundingNotes::EndAll returns
 * a velocity-0 note-on for each note still sounding, ordered by channel, then controllers 123 and
 * 120 on every channel, and forgets what it followed.
 */
#include "midi/ports/SoundingNotes.h"
#include "midi/SystemMessages.h"
#include "midi/WireChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using Bytes = std::vector<std::uint8_t>;

// One row: the bytes, and the answer each of the two checks must give for them.
struct WireCase {
    std::string name;
    Bytes bytes;
    bool channelMessage;
    bool completeSysEx;
};

std::ostream &operator<<(std::ostream &out, const WireCase &c) {
    return out << c.name;
}

class WireTable : public testing::TestWithParam<WireCase> {};

TEST_P(WireTable, OnlyWellFormedMessagesMayGoOut) {
    EXPECT_EQ(wire::IsChannelMessage(GetParam().bytes), GetParam().channelMessage);
    EXPECT_EQ(wire::IsCompleteSysEx(GetParam().bytes), GetParam().completeSysEx);
}

// Each name becomes the test's suffix, so names must be unique identifiers. A status bit in either
// data byte fails both checks, and so does a lone system status.
INSTANTIATE_TEST_SUITE_P(
    Messages, WireTable,
    testing::Values(WireCase{"NoteOn", {0x99, 0x3C, 0x64}, true, false},
                    WireCase{"ProgramChange", {0xCF, 0x05}, true, false},
                    WireCase{"DataByteWithStatusBit", {0x90, 0xC8, 0x64}, false, false},
                    WireCase{"SecondDataByteWithStatusBit", {0x90, 0x3C, 0x80}, false, false},
                    WireCase{"NoStatus", {0x3C, 0x64}, false, false},
                    WireCase{"SystemStatus", {0xF8}, false, false},
                    WireCase{"Empty", {}, false, false},
                    WireCase{
                        "GsReset", {sysex::kGsReset.begin(), sysex::kGsReset.end()}, false, true},
                    WireCase{"SysExWithoutEnd", {0xF0, 0x41, 0x10}, false, false},
                    WireCase{"SysExWithoutStart", {0x41, 0x10, 0xF7}, false, false},
                    WireCase{"StatusInsideSysEx", {0xF0, 0x41, 0x90, 0x10, 0xF7}, false, false},
                    WireCase{"LoneStart", {0xF0}, false, false}),
    [](const auto &info) { return info.param.name; });

// For each channel from 0 to 15, controller 123 and then controller 120, both with value 0: the 32
// messages every expected EndAll result ends with.
std::vector<Bytes> ControllersThatEndEverything() {
    std::vector<Bytes> messages;
    for (std::uint8_t channel = 0; channel < 16; ++channel) {
        messages.push_back({static_cast<std::uint8_t>(0xB0 | channel), 123, 0});
        messages.push_back({static_cast<std::uint8_t>(0xB0 | channel), 120, 0});
    }
    return messages;
}

TEST(SoundingNotes, WithNothingSoundingOnlyTheControllersGoOut) {
    SoundingNotes notes;
    EXPECT_EQ(notes.EndAll(), ControllersThatEndEverything());
}

TEST(SoundingNotes, EndsExactlyTheNotesStillSoundingOnTheirChannels) {
    SoundingNotes notes;
    const std::vector<Bytes> traffic{
        {0x90, 60, 100}, {0x90, 60, 100},                // struck twice, ended once
        {0x99, 36, 90},  {0x99, 38, 90},  {0x99, 38, 0}, // velocity 0 ends a note
        {0x93, 64, 1},   {0x83, 64, 64},                 // so does a note-off
        {0x93, 67, 1},   {0xB3, 67, 0},                  // a controller is no note
        {0x90, 0xC8, 1}, {0xC0, 5},                      // neither are malformed or short messages
    };
    for (const auto &message : traffic)
        notes.Follow(message);
    ASSERT_TRUE(notes.Any());

    auto expected = ControllersThatEndEverything();
    // Note 60 on channel 0 ends once, though it was struck twice. Note 67 on channel 3 survives
    // the controller numbered 67. Note 36 on channel 9 survives, while 38 was ended by velocity 0.
    // The ends come in channel order, not arrival order.
    expected.insert(expected.begin(), {{0x90, 60, 0}, {0x93, 67, 0}, {0x99, 36, 0}});
    EXPECT_EQ(notes.EndAll(), expected);
    EXPECT_FALSE(notes.Any());
    // After the first EndAll nothing sounds, so only the controllers go out.
    EXPECT_EQ(notes.EndAll(), ControllersThatEndEverything());
}
} // namespace
