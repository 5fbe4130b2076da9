// The set-up a song gives each part: the module's state at the channel's
// first note, read as a GS module reads the song.

#include "files/SmfWriter.h"
#include "gs/PartParameters.h"
#include "song/SongSetUp.h"
#include "SmfBuilder.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

using namespace song_test;

// Parses a built Standard MIDI File and reads the set-up it gives each channel, so the tests can
// compare each channel with DefaultChannelValues plus a few changed fields. Each test builds songs
// with the SmfBuilder helpers, runs them through SetUpOf and compares every parameter listed in
// kPartParameters, so a newly listed parameter is checked at once. The rules cover bank and
// program, controllers, RPN and NRPN data entry, GS data sets and resets, the first note as the
// cut-off, track order at one tick, track names and a round trip through WriteSmf.
song::SongSetUp SetUpOf(const std::string &file) {
    const auto read = song::ParseSmf(file);
    // A parse failure is recorded with the parser's message, but an empty SongSetUp is still
    // returned, so the calling test goes on and reports each mismatched field instead of
    // dereferencing a null song.
    EXPECT_NE(read.song, nullptr) << read.message;
    return read.song ? song::ReadSetUp(*read.song) : song::SongSetUp{};
}

// Starts from channel 0's defaults and overwrites only the listed fields through their member
// pointers; if a field is listed twice, the later pair wins.
TChannelData Defaults(std::initializer_list<std::pair<ValueField, int>> changes = {}) {
    TChannelData record = DefaultChannelValues(0);
    for (const auto &[field, value] : changes)
        record.*field = value;
    return record;
}

// Compares only the fields listed in kPartParameters, labelling each failure with the rule and the
// parameter's caption; the track name is not among them and is checked separately.
void ExpectValues(const TChannelData &actual, const TChannelData &expected, const char *what) {
    for (const PartParameter &parameter : kPartParameters)
        EXPECT_EQ(actual.*parameter.field, expected.*parameter.field)
            << what << ": " << parameter.caption;
}

// The two resets differ only in the device id byte, and the reader resets the part for both, as
// the rule using kGsResetOtherDevice expects.
const Bytes kGsReset{0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
const Bytes kGsResetOtherDevice{0x41, 0x11, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
const Bytes kGmSystemOn{0x7E, 0x7F, 0x09, 0x01, 0xF7};

// One row of the table below: a description printed with failures, channel 1's events, and the
// record expected after reading them.
struct Rule {
    const char *what;
    Track track; // channel 1 (index 0) in a format 0 song
    TChannelData expected;
};

TEST(SongSetUp, ReadsEachRuleAsAModuleDoes) {
    using F = TChannelData;
    // Values that NRPNs and GS data sets carry are centred at 64 (0x40): data 0 gives -64, 127
    // gives 63, 65 gives 1 and 0x45 gives 5, as the expected records show. Entries written without
    // a status byte rely on running status from the event before them.
    const Rule rules[] = {
        {"bank applied by the program change after it",
         Track().At(0, {0xB0, 0, 8}).At(0, {0xB0, 32, 2}).At(0, {0xC0, 25}).At(1, {0x90, 60, 100}),
         Defaults({{&F::Variation, 8}, {&F::Map, 2}, {&F::Program, 25}})},
        {"bank without a program change after it does nothing",
         Track().At(0, {0xC0, 25}).At(0, {0xB0, 0, 8}).At(0, {0xB0, 32, 2}).At(1, {0x90, 60, 100}),
         Defaults({{&F::Program, 25}})},
        {"only what comes before the first note",
         Track().At(0, {0xB0, 7, 90}).At(0, {0x90, 60, 100}).At(0, {0xB0, 7, 20}).At(0, {0xC0, 3}),
         Defaults({{&F::Volume, 90}})},
        {"a note-on of velocity 0 is no note",
         Track().At(0, {0x90, 60, 0}).At(0, {0xB0, 11, 70}).At(1, {0x90, 60, 1}).At(0, {0xB0, 11, 5}),
         Defaults({{&F::Expression, 70}})},
        {"levels and effects",
         Track().At(0, {0xB0, 7, 1}).At(0, {11, 2}).At(0, {91, 3}).At(0, {93, 4}).At(0, {0x90, 1, 1}),
         Defaults({{&F::Volume, 1}, {&F::Expression, 2}, {&F::Reverb, 3}, {&F::Chorus, 4}})},
        {"the eight NRPNs, data entry LSB ignored",
         Track()
             .At(0, {0xB0, 99, 1}).At(0, {98, 0x08}).At(0, {6, 0}).At(0, {38, 99})
             .At(0, {98, 0x09}).At(0, {6, 127}).At(0, {98, 0x0A}).At(0, {6, 65})
             .At(0, {98, 0x20}).At(0, {6, 10}).At(0, {98, 0x21}).At(0, {6, 20})
             .At(0, {98, 0x63}).At(0, {6, 30}).At(0, {98, 0x64}).At(0, {6, 40})
             .At(0, {98, 0x66}).At(0, {6, 50}).At(0, {0x90, 60, 100}),
         Defaults({{&F::VibRate, -64}, {&F::VibDepth, 63}, {&F::VibDelay, 1}, {&F::Cutoff, -54},
                   {&F::Resonance, -44}, {&F::Attack, -34}, {&F::Decay, -24}, {&F::Release, -14}})},
        {"an RPN selection takes data entry from the NRPN, to the bend range",
         Track().At(0, {0xB0, 99, 1}).At(0, {98, 0x20}).At(0, {101, 0}).At(0, {100, 0})
             .At(0, {6, 12}).At(0, {0x90, 60, 100}),
         Defaults({{&F::BendRange, 12}})},
        {"an NRPN selection takes data entry from the RPN",
         Track().At(0, {0xB0, 101, 0}).At(0, {100, 0}).At(0, {99, 1}).At(0, {98, 0x20})
             .At(0, {6, 70}).At(0, {0x90, 60, 100}),
         Defaults({{&F::Cutoff, 6}})},
        {"pan, coarse and fine tune; a tune's LSB alone keeps its MSB",
         Track().At(0, {0xB0, 10, 20}).At(0, {101, 0}).At(0, {100, 2}).At(0, {6, 0x45})
             .At(0, {100, 1}).At(0, {6, 0x60}).At(0, {38, 0}).At(0, {38, 0x7F}).At(0, {101, 0x7F})
             .At(0, {100, 0x7F}).At(0, {6, 0}).At(0, {0x90, 60, 100}),
         Defaults({{&F::Pan, 20}, {&F::CoarseTune, 5}, {&F::FineTune, 52}})},
        {"another RPN is not a part setting",
         Track().At(0, {0xB0, 101, 1}).At(0, {100, 0}).At(0, {6, 30}).At(0, {0x90, 60, 100}),
         Defaults()},
        {"GS data sets of key shift and velocity sense to the part's block",
         Track().Sysex(0, 0xF0, {0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x16, 0x45, 0x54, 0xF7})
             .Sysex(0, 0xF0, {0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x1A, 0x50, 0x45, 0xF7})
             .Sysex(0, 0xF0, {0x41, 0x10, 0x42, 0x12, 0x40, 0x10, 0x16, 0x4C, 0x4E, 0xF7})
             .Sysex(0, 0xF0, {0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x1B, 0x30, 0x00, 0xF7})
             .At(0, {0x90, 60, 100}),
         Defaults({{&F::KeyShift, 5}, {&F::VelocityDepth, 0x50}})},
        {"the rhythm assignment to drum map 2",
         Track().Sysex(0, 0xF0, {0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x15, 0x02, 0x18, 0xF7})
             .At(0, {0x90, 60, 100}),
         Defaults({{&F::RhythmPart, 2}})},
        {"GS Reset puts the part back to normal",
         Track().Sysex(0, 0xF0, {0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x15, 0x01, 0x19, 0xF7})
             .Sysex(0, 0xF0, kGsReset).At(0, {0x90, 60, 100}),
         Defaults()},
        {"7F 7F cancels the selection",
         Track().At(0, {0xB0, 99, 1}).At(0, {98, 0x20}).At(0, {6, 70}).At(0, {99, 0x7F})
             .At(0, {98, 0x7F}).At(0, {6, 10}).At(0, {0x90, 60, 100}),
         Defaults({{&F::Cutoff, 6}})},
        {"data entry without a selection is ignored",
         Track().At(0, {0xB0, 6, 10}).At(0, {0xB0, 98, 0x20}).At(0, {6, 10}).At(0, {0x90, 60, 1}),
         Defaults()},
        {"another NRPN is not a part's", Track().At(0, {0xB0, 99, 2}).At(0, {98, 0x20}).At(0, {6, 10})
                                            .At(0, {0x90, 60, 1}),
         Defaults()},
        {"GS Reset puts back the defaults",
         Track().At(0, {0xB0, 7, 10}).At(0, {0xC0, 9}).Sysex(0, 0xF0, kGsReset).At(0, {0xB0, 11, 9})
             .At(0, {0x90, 60, 1}),
         Defaults({{&F::Expression, 9}})},
        {"a GS Reset to another device id too",
         Track().At(0, {0xB0, 7, 10}).Sysex(0, 0xF0, kGsResetOtherDevice).At(0, {0x90, 60, 1}),
         Defaults()},
        {"GM System On puts back the defaults, pending bank too",
         Track().At(0, {0xB0, 0, 8}).Sysex(0, 0xF0, kGmSystemOn).At(0, {0xC0, 4}).At(0, {0x90, 1, 1}),
         Defaults({{&F::Program, 4}})},
        {"no note: the state at the end",
         Track().At(0, {0xB0, 7, 10}).At(100, {0xC0, 9}).At(0, {0xB0, 7, 11}),
         Defaults({{&F::Volume, 11}, {&F::Program, 9}})},
        {"other channels do not touch it",
         Track().At(0, {0xB1, 7, 10}).At(0, {0xC1, 9}).At(0, {0x91, 60, 1}).At(0, {0xB0, 7, 3}),
         Defaults({{&F::Volume, 3}})},
        {"running status and meta events between",
         Track().At(0, {0xB0, 7, 10}).Meta(0, 0x01, "x").At(0, {0xB0, 11, 12}).At(0, {91, 13})
             .At(0, {0x90, 60, 1}).At(0, {61, 1}),
         Defaults({{&F::Volume, 10}, {&F::Expression, 12}, {&F::Reverb, 13}})},
    };
    // Each rule gets its own format 0 song, with End of Track added to a copy of its track, so no
    // state carries over from one rule to the next.
    for (const Rule &rule : rules) {
        const auto setUp = SetUpOf(Smf(0, {Track(rule.track).End()}));
        ExpectValues(setUp.channels[0], rule.expected, rule.what);
        // A format 0 song has no track to name a part, so every channel's name stays empty.
        EXPECT_STREQ(setUp.channels[0].TrackName, "") << rule.what;
    }
}

// The channel played with status 0x99 starts as a rhythm part at drum map 1, can be made a normal
// part by a GS data set, and goes back to drum map 1 on a GS Reset; channel 1 stays normal
// throughout.
TEST(SongSetUp, TheDrumChannelStartsAndResetsAtDrumMap1) {
    // A GS data set to the drum channel's part block which, as the "set to normal" case expects,
    // makes it a normal part.
    const Bytes toNormal{0x41, 0x10, 0x42, 0x12, 0x40, 0x10, 0x15, 0x00, 0x1B, 0xF7};
    const struct {
        const char *what;
        Track track;
        int expected;
    } cases[] = {
        {"nothing said", Track().At(0, {0x99, 36, 100}), kRhythmDrumMap1},
        {"set to normal", Track().Sysex(0, 0xF0, toNormal).At(0, {0x99, 36, 100}), kRhythmNormal},
        {"set to normal, then reset",
         Track().Sysex(0, 0xF0, toNormal).Sysex(0, 0xF0, kGsReset).At(0, {0x99, 36, 100}),
         kRhythmDrumMap1},
    };
    for (const auto &c : cases) {
        const auto setUp = SetUpOf(Smf(0, {Track(c.track).End()}));
        EXPECT_EQ(setUp.channels[kDrumChannel].RhythmPart, c.expected) << c.what;
        EXPECT_EQ(setUp.channels[0].RhythmPart, kRhythmNormal) << c.what;
    }
}

TEST(SongSetUp, EventsAtOneTickCountInTrackOrder) {
    // Track 2's program change at tick 10 comes after track 1's note at tick
    // 10, as a sequencer sends them: the note sounds with program 1.
    const auto setUp =
        SetUpOf(Smf(1, {Track().At(0, {0xC0, 1}).At(10, {0x90, 60, 100}).End(),
                        Track().At(10, {0xC0, 7}).At(0, {0xC1, 7}).At(0, {0x91, 60, 1}).End()}));
    // Track 1's note on channel 0 comes before track 2's program change at tick 10, so that note
    // keeps program 1; channel 1's program change precedes its own note in the same track, so it
    // takes 7.
    EXPECT_EQ(setUp.channels[0].Program, 1);
    EXPECT_EQ(setUp.channels[1].Program, 7);
}

TEST(SongSetUp, NamesChannelsByTheirTrack) {
    const std::string longSjis = "\x83\x73\x83\x41\x83\x6D\x81\x5B\x83\x5C\x83\x8D"; // ピアノーソロ, 12 bytes
    // Track 2 plays channels 1 and 2, so it names neither of them. Tracks 4 and 5 both play
    // channel 1 alone, and the earlier one wins. Track 6 names channel 3 even though its name
    // comes after its program change. The last track plays channel 0 alone, so it names that
    // channel in place of the title track.
    const auto setUp = SetUpOf(Smf(
        1, {Track().Name("Song title").Tempo(0, 500000).At(0, {0xC0, 1}).At(0, {0x90, 60, 1}).End(),
            Track().Name("Bass").At(0, {0xC1, 33}).At(0, {0x91, 40, 1}).At(0, {0x92, 40, 1}).End(),
            Track().Name(longSjis).At(0, {0xC2, 1}).End(),
            Track().Name("Second bass").At(0, {0xC1, 34}).End(),
            Track().Name("Third bass").At(0, {0xC1, 35}).End(),
            Track().At(0, {0xC3, 1}).Name("late name").End(),
            Track().Name("Piano").At(0, {0xC0, 2}).End()}));
    EXPECT_STREQ(setUp.channels[0].TrackName, "Piano")
        << "the first track's name is the song's title, even when it plays";
    EXPECT_STREQ(setUp.channels[1].TrackName, "Second bass")
        << "a track of the channel alone names it, a shared one does not";
    // The string is six two-byte characters; eleven bytes would end inside the sixth, so only the
    // first ten bytes are kept.
    EXPECT_EQ(std::string(setUp.channels[2].TrackName), longSjis.substr(0, 10))
        << "cut to 11 bytes without splitting a character";
    EXPECT_STREQ(setUp.channels[3].TrackName, "late name");

    const auto format0 = SetUpOf(Smf(0, {Track().Name("Title").At(0, {0x90, 60, 1}).End()}));
    EXPECT_STREQ(format0.channels[0].TrackName, "") << "a format 0 song's one name is its title";
}

// Every set whose values a .mid holds comes back from our own export.
TEST(SongSetUp, ReadsBackOurOwnExport) {
    // The fixed seed makes the 200 rounds repeatable. Round 0 overwrites every value with its
    // minimum and round 1 with its maximum, so both ends of each range are written and read back.
    std::mt19937 random(20261213);
    for (int round = 0; round < 200; ++round) {
        ChannelBank bank{};
        for (TChannelData &record : bank)
            for (const PartParameter &parameter : kPartParameters)
                record.*parameter.field = std::uniform_int_distribution(
                    parameter.minimum, parameter.maximum)(random);
        if (round == 0)
            for (TChannelData &record : bank)
                for (const PartParameter &parameter : kPartParameters)
                    record.*parameter.field = parameter.minimum;
        if (round == 1)
            for (TChannelData &record : bank)
                for (const PartParameter &parameter : kPartParameters)
                    record.*parameter.field = parameter.maximum;
        std::ostringstream exported;
        // WriteSmf turns the bank into file bytes in memory, and reading those bytes back must
        // give every channel the values it was written with.
        WriteSmf(exported, bank);
        const auto setUp = SetUpOf(exported.str());
        for (int channel = 0; channel < kChannelCount; ++channel)
            ExpectValues(setUp.channels[channel], bank[channel], "export read back");
        // Stops at the first failing round, so one fault is not reported again in each of the 200
        // rounds.
        if (HasFailure())
            break;
    }
}

} // namespace
