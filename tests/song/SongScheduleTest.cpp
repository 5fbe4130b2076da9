// The song as it plays under the editor's set-up: what passes, when, the
// beat marks, and what a resumed song is sent first.

#include "song/SongSchedule.h"
#include "song/TempoMap.h"
#include "SmfBuilder.h"

#include <gtest/gtest.h>

namespace {

using namespace song_test;

constexpr std::int64_t kMs = 1'000'000;

TEST(TempoMap, FollowsTempoChangesAndFrames) {
    // 96 ticks a quarter at 120 until tick 192, then 60, then 240 from tick 288.
    const auto song = Read(Smf(1, {Track().Tempo(192, 1'000'000).Tempo(96, 250'000).End(),
                                   Track().Tempo(0, 500'000).End()}));
    const song::TempoMap map(*song);
    const std::pair<std::uint32_t, std::int64_t> cases[] = {
        {0, 0}, {96, 500 * kMs}, {192, 1000 * kMs}, {240, 1500 * kMs},
        {288, 2000 * kMs}, {384, 2250 * kMs}, {1, 500 * kMs / 96},
    };
    for (const auto &[tick, nanoseconds] : cases)
        EXPECT_EQ(map.Nanoseconds(tick), nanoseconds) << "tick " << tick;

    // 25 frames of 40 ticks: a tick is a millisecond whatever the tempo says.
    const auto smpte = Read(Smf(0, {Track().Tempo(0, 1'000'000).End(1000)}, 0xE728));
    EXPECT_EQ(song::TempoMap(*smpte).Nanoseconds(1000), 1000 * kMs);
    const auto ntsc = Read(Smf(0, {Track().End(2997)}, 0xE301)); // 29.97 frames of one tick
    EXPECT_EQ(song::TempoMap(*ntsc).Nanoseconds(2997), 100'000 * kMs);
    // Four billion ticks at the slowest tempo stay exact.
    const auto slow = Read(Smf(0, {Track().Tempo(0, 0xFFFFFF).End(0xFFFFFFF)}, 1));
    EXPECT_EQ(song::TempoMap(*slow).Nanoseconds(0xFFFFFFF), std::int64_t{0xFFFFFFF} * 0xFFFFFF * 1000);
}

TEST(TempoMap, MarksBeatsByTheTimeSignatures) {
    // 3/4 from the start, 6/8 from bar 3 (tick 576).
    const auto song = Read(Smf(0, {Track()
                                       .Meta(0, 0x58, {3, 2, 24, 8})
                                       .Meta(576, 0x58, {6, 3, 24, 8})
                                       .End(48 * 7)}));
    const song::TempoMap map(*song);
    const auto beats = song::BeatMarks(*song, map, 576 + 48 * 7);
    std::vector<std::pair<int, int>> barBeats;
    for (const BeatMark &mark : beats)
        barBeats.emplace_back(mark.bar, mark.beat);
    const std::vector<std::pair<int, int>> expected{
        {1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}, {3, 4},
        {3, 5}, {3, 6}, {4, 1}, {4, 2}};
    EXPECT_EQ(barBeats, expected);
    EXPECT_EQ(beats[3].nanoseconds, 1500 * kMs);
    EXPECT_EQ(beats[7].nanoseconds, 3250 * kMs);
}

std::uint32_t Short(std::uint8_t status, std::uint8_t d1, std::uint8_t d2 = 0) {
    return status | (d1 << 8) | (d2 << 16);
}

TEST(SongSchedule, PassesWhatTheEditorsSetUpDoesNotDecide) {
    const Bytes gsReset{0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    const Bytes gmOn{0x7E, 0x7F, 0x09, 0x01, 0xF7};
    const Bytes other{0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x30, 0x02, 0x0D, 0xF7};
    const Bytes keyShift{0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x16, 0x45, 0x54, 0xF7};
    const auto song = Read(Smf(
        1, {Track().Tempo(0, 1'000'000).Sysex(0, 0xF0, gsReset).Sysex(0, 0xF0, gmOn)
                .Sysex(0, 0xF0, other).End(),
            Track()
                .At(0, {0xB0, 0, 8}).At(0, {32, 1}).At(0, {0xC0, 5})
                .At(0, {0xB0, 7, 1}).At(0, {11, 2}).At(0, {91, 3}).At(0, {93, 4})
                .At(0, {99, 1}).At(0, {98, 0x20}).At(0, {6, 70}).At(0, {38, 0})
                .At(0, {99, 1}).At(0, {98, 0x30}).At(0, {6, 71})       // not a part's NRPN
                .At(0, {101, 0}).At(0, {100, 0}).At(0, {6, 12})        // bend range
                .At(0, {101, 0x7F}).At(0, {100, 0x7F})
                .At(0, {101, 1}).At(0, {100, 0}).At(0, {6, 9})         // not a part's RPN
                .Sysex(0, 0xF0, keyShift)
                .At(0, {0xB0, 10, 30}).At(0, {64, 127}).At(0, {1, 20})
                .At(96, {0x90, 60, 100}).At(0, {0xE0, 0, 80})
                .At(0, {0xB0, 10, 40}).At(0, {101, 0}).At(0, {100, 0}).At(0, {6, 7}) // moves in the song
                .Sysex(0, 0xF0, keyShift)
                .At(96, {0x80, 60, 0})
                .Sysex(0, 0xF0, {0x41, 0x10}).Sysex(0, 0xF7, {0x42, 0xF7}) // one message in two packets
                .End()}));
    const Schedule schedule = song::BuildSchedule(*song);
    std::vector<std::pair<std::int64_t, std::uint32_t>> shorts;
    for (const TimedMessage &message : schedule.messages)
        shorts.emplace_back(message.nanoseconds, message.sysex >= 0 ? 0xFFFFFFFF : message.shortMessage);
    const std::vector<std::pair<std::int64_t, std::uint32_t>> expected{
        {0, 0xFFFFFFFF}, // only the sysex that is no reset
        {0, Short(0xB0, 99, 1)}, {0, Short(0xB0, 98, 0x30)}, {0, Short(0xB0, 6, 71)},
        {0, Short(0xB0, 101, 1)}, {0, Short(0xB0, 100, 0)}, {0, Short(0xB0, 6, 9)},
        {0, Short(0xB0, 64, 127)}, {0, Short(0xB0, 1, 20)},
        {1000 * kMs, Short(0x90, 60, 100)}, {1000 * kMs, Short(0xE0, 0, 80)},
        {1000 * kMs, Short(0xB0, 10, 40)}, {1000 * kMs, Short(0xB0, 101, 0)},
        {1000 * kMs, Short(0xB0, 100, 0)}, {1000 * kMs, Short(0xB0, 6, 7)}, {1000 * kMs, 0xFFFFFFFF},
        {2000 * kMs, Short(0x80, 60, 0)}, {2000 * kMs, 0xFFFFFFFF},
    };
    EXPECT_EQ(shorts, expected);
    ASSERT_EQ(schedule.sysex.size(), 3u);
    EXPECT_EQ(schedule.sysex[0], Bytes({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x30, 0x02, 0x0D, 0xF7}));
    EXPECT_EQ(schedule.sysex[1][7], 0x16) << "a key shift the song makes after the first note";
    EXPECT_EQ(schedule.sysex[2], Bytes({0xF0, 0x41, 0x10, 0x42, 0xF7}));
    EXPECT_EQ(schedule.lengthNanoseconds, 2000 * kMs);
    ASSERT_EQ(schedule.beats.size(), 3u);
    EXPECT_EQ(schedule.beats[2].nanoseconds, 2000 * kMs);
}

// From a channel's first note the song's own changes play at their time,
// unless the editor's values hold for the whole song.
TEST(SongSchedule, PlaysTheSongAsWrittenAfterEachChannelsFirstNote) {
    const Bytes gsReset{0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    const auto song = Read(Smf(
        1, {Track().Tempo(0, 1'000'000).Sysex(250, 0xF0, gsReset).Sysex(250, 0xF0, gsReset).End(),
            Track()
                .At(0, {0xC0, 5}).At(0, {0xB0, 7, 100}).At(0, {99, 1}).At(0, {98, 0x20}).At(0, {6, 60})
                .At(96, {0x90, 60, 100})
                .At(96, {0xB0, 0, 8}).At(0, {0xC0, 6})             // a new instrument mid-song
                .At(8, {0xB0, 7, 90}).At(8, {7, 80})               // a fade
                .At(8, {99, 1}).At(0, {98, 0x20}).At(0, {6, 40})   // the filter moves
                .At(0, {0xB0, 10, 20})                             // pan: heard either way
                .End(),
            Track().At(400, {0x91, 64, 100}).End()}));
    using Messages = std::vector<std::pair<std::int64_t, std::uint32_t>>;
    auto shorts = [&](song::EditorSetUp hold) {
        Messages out;
        for (const TimedMessage &message : song::BuildSchedule(*song, hold).messages)
            out.emplace_back(message.nanoseconds / kMs, message.sysex >= 0 ? 0xFFFFFFFF : message.shortMessage);
        return out;
    };
    const auto tickMs = [](std::int64_t tick) { return tick * 1000 / 96; };
    const Messages asWritten{
        {tickMs(96), Short(0x90, 60, 100)},
        {tickMs(192), Short(0xB0, 0, 8)}, {tickMs(192), Short(0xC0, 6)},
        {tickMs(200), Short(0xB0, 7, 90)}, {tickMs(208), Short(0xB0, 7, 80)},
        {tickMs(216), Short(0xB0, 99, 1)}, {tickMs(216), Short(0xB0, 98, 0x20)},
        {tickMs(216), Short(0xB0, 6, 40)}, {tickMs(216), Short(0xB0, 10, 20)},
        {tickMs(400), Short(0x91, 64, 100)},
        // No reset: the channels with no note keep the editor's set-up to the
        // end, as they do in the song written with it.
    };
    EXPECT_EQ(shorts(song::EditorSetUp::UntilFirstNote), asWritten);
    const Messages held{
        {tickMs(96), Short(0x90, 60, 100)}, {tickMs(216), Short(0xB0, 10, 20)},
        {tickMs(400), Short(0x91, 64, 100)},
    };
    EXPECT_EQ(shorts(song::EditorSetUp::WholeSong), held);
}

// A message divided into packets is one track's; another track's message
// between its packets neither ends it nor joins it.
TEST(SongSchedule, JoinsPacketsWithinTheirTrack) {
    const Bytes other{0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x30, 0x02, 0x0D, 0xF7};
    const auto song = Read(Smf(
        1, {Track().Sysex(5, 0xF0, other).End(),
            Track().Sysex(0, 0xF0, {0x41, 0x10}).Sysex(10, 0xF7, {0x42, 0xF7}).At(0, {0x90, 60, 1}).End()}));
    const Schedule schedule = song::BuildSchedule(*song);
    ASSERT_EQ(schedule.sysex.size(), 2u);
    EXPECT_EQ(schedule.sysex[0], Bytes({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x30, 0x02, 0x0D, 0xF7}));
    EXPECT_EQ(schedule.sysex[1], Bytes({0xF0, 0x41, 0x10, 0x42, 0xF7}));
}

TEST(SongSchedule, ResumesWithTheStateThatPassedBefore) {
    // After channel 1's first note, so that pan and the bend range are the
    // song's moves and not its set-up.
    const auto song = Read(Smf(0, {Track()
                                       .At(0, {0x90, 60, 100}).At(0, {0xB0, 10, 30}).At(0, {64, 127}).At(0, {7, 100})
                                       .At(0, {101, 0}).At(0, {100, 0}).At(0, {6, 12})
                                       .At(0, {0xE0, 0, 80}).At(0, {0xD0, 40})
                                       .At(0, {0x91, 60, 100}).At(0, {0xB1, 123, 0})
                                       .At(96, {0xB0, 10, 90}).End()}));
    const Schedule schedule = song::BuildSchedule(*song, song::EditorSetUp::WholeSong);
    const std::vector<std::uint32_t> expected{
        Short(0xB0, 10, 30), Short(0xB0, 64, 127), Short(0xB0, 101, 0), Short(0xB0, 100, 0),
        Short(0xB0, 6, 12), Short(0xB0, 101, 0x7F), Short(0xB0, 100, 0x7F), Short(0xD0, 40),
        Short(0xE0, 0, 80)};
    EXPECT_EQ(song::ResumeMessages(schedule, 400 * kMs), expected)
        << "no note, no channel mode message, no volume (the editor's)";
    EXPECT_EQ(song::ResumeMessages(schedule, 600 * kMs)[0], Short(0xB0, 10, 90));
    EXPECT_TRUE(song::ResumeMessages(schedule, 0).empty());
}

// A song that changed its instrument and moved a part NRPN before the point
// it goes on from is heard so from there.
TEST(SongSchedule, ResumesWithTheSongsProgramAndNrpns) {
    const auto song = Read(Smf(0, {Track()
                                       .At(0, {0x90, 60, 100}).At(0, {0xB0, 0, 8}).At(0, {0xC0, 6})
                                       .At(0, {0xB0, 99, 1}).At(0, {98, 0x20}).At(0, {6, 40})
                                       .At(0, {101, 0}).At(0, {100, 1}).At(0, {6, 70})
                                       .At(96, {0x80, 60, 0}).End()}));
    const Schedule schedule = song::BuildSchedule(*song);
    const std::vector<std::uint32_t> expected{
        Short(0xB0, 0, 8), Short(0xC0, 6),
        Short(0xB0, 99, 1), Short(0xB0, 98, 0x20), Short(0xB0, 6, 40),
        Short(0xB0, 101, 0), Short(0xB0, 100, 1), Short(0xB0, 6, 70),
        Short(0xB0, 101, 0x7F), Short(0xB0, 100, 0x7F), Short(0xB0, 99, 0x7F), Short(0xB0, 98, 0x7F)};
    EXPECT_EQ(song::ResumeMessages(schedule, 400 * kMs), expected);
}

// The part settings a song moved before the point it plays on from: the
// last to each address, in the order they passed; a reset forgets the rest.
TEST(SongSchedule, ResumesWithTheSongsLastPartDataSets) {
    const Bytes keyShift{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x16, 0x45, 0x54, 0xF7};
    const Bytes drums{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x15, 0x02, 0x18, 0xF7};
    const Bytes keyShiftAgain{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x16, 0x42, 0x57, 0xF7};
    const Bytes otherPart{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x12, 0x16, 0x42, 0x56, 0xF7};
    const Bytes reverbMacro{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x30, 0x02, 0x0D, 0xF7};
    const Bytes gsReset{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    Schedule schedule;
    schedule.sysex = {otherPart, gsReset, keyShift, drums, keyShiftAgain, reverbMacro, keyShift};
    for (std::int32_t i = 0; i < 7; ++i)
        schedule.messages.push_back({i * 100 * kMs, 0, i});

    EXPECT_EQ(song::ResumePartDataSets(schedule, 50 * kMs), std::vector<Bytes>{otherPart});
    EXPECT_EQ(song::ResumePartDataSets(schedule, 550 * kMs), (std::vector<Bytes>{drums, keyShiftAgain}))
        << "not what the reset undid, nor what is no part's";
    EXPECT_EQ(song::ResumePartDataSets(schedule, 650 * kMs), (std::vector<Bytes>{drums, keyShift}));
    EXPECT_TRUE(song::ResumePartDataSets(schedule, 0).empty());
}

} // namespace
