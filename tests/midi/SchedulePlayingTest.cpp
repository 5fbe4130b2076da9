// Playing a song's schedule: the frame clock of a realtime thread (each
// message at the frame nearest its time, across a clock that wraps around),
// the timer thread of a wire port (none early, hardly any late, stopped at
// once), how playing ends (no note left sounding, then every channel
// silenced), and the background port passing songs on in order.

#include "midi/SchedulePlaying.h"
#include "midi/ports/BackgroundPort.h"
#include "midi/ports/BackgroundWork.h"
#include "midi/ports/FramePlayer.h"
#include "midi/ports/WirePort.h"
#include "tests/support/HandMadeSong.h"
#include "tests/support/RecordingMidiPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Texts = std::vector<std::string>;

constexpr std::uint32_t kRate = 48000;

std::uint32_t Packed(std::span<const std::uint8_t> bytes) {
    std::uint32_t packed = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 3; ++i)
        packed |= std::uint32_t{bytes[i]} << (8 * i);
    return packed;
}

// What ends playing after the song's own notes: All Sound Off and Reset All
// Controllers, channel by channel.
Texts SilencedChannels() {
    Texts texts;
    for (char channel : std::string("0123456789ABCDEF")) {
        texts.push_back(std::string("B") + channel + " 78 00");
        texts.push_back(std::string("B") + channel + " 79 00");
    }
    return texts;
}

std::vector<std::uint32_t> ShortsOf(const std::vector<std::vector<std::uint8_t>> &messages) {
    std::vector<std::uint32_t> shorts;
    for (const auto &message : messages)
        if (!message.empty() && message[0] != 0xF0)
            shorts.push_back(Packed(message));
    return shorts;
}

// ---- The frame clock, driven here cycle by cycle as a realtime thread would.

struct FrameCase {
    const char *name;
    std::uint32_t firstCycle; // the realtime thread's frame clock when playing starts
    std::uint32_t period;
    std::int64_t from;        // where in the song playing starts
};

class FrameClock : public testing::TestWithParam<FrameCase> {};

TEST_P(FrameClock, EachMessageLeavesAtTheFrameNearestItsTime) {
    const FrameCase &test = GetParam();
    const auto song = handmade::Song(300);
    FramePlayer player(kRate);
    auto progress = std::make_shared<PlaybackProgress>();
    player.HandOver(song, test.from, progress);

    std::vector<std::int64_t> frames; // from the first cycle's start
    std::uint32_t cycle = test.firstCycle;
    const auto ignore = [](std::uint32_t) {};
    for (int cycles = 0; !progress->finished && cycles < 100000; ++cycles, cycle += test.period) {
        player.BeginCycle(cycle, ignore);
        for (std::int64_t offset; (offset = player.NextOffset(cycle)) >= 0 && offset < test.period;) {
            frames.push_back(static_cast<std::int32_t>(cycle - test.firstCycle) + offset);
            player.Advance();
        }
        player.EndCycle(cycle + test.period);
    }
    const std::size_t first = playing::FirstMessageFrom(*song, test.from);
    ASSERT_EQ(frames.size(), song->messages.size() - first);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const double exact = double(song->messages[first + i].nanoseconds - test.from) * kRate / 1e9;
        ASSERT_LE(std::abs(double(frames[i]) - exact), 0.5) << "message " << first + i;
    }
    EXPECT_TRUE(progress->finished);
    EXPECT_GE(progress->nanoseconds, song->lengthNanoseconds);
}

INSTANTIATE_TEST_SUITE_P(
    Cycles, FrameClock,
    testing::Values(FrameCase{"FromTheStart", 0, 1024, 0},
                    FrameCase{"ShortPeriods", 12345, 64, 0},
                    FrameCase{"ClockWrapsAroundMidSong", 0xFFFF0000u, 256, 0},
                    FrameCase{"FromWhereItStopped", 777, 1024, handmade::TickTime(1000) + 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FrameClock, GivingASongUpEndsItsNotesThenEveryChannel) {
    auto song = std::make_shared<Schedule>();
    song->messages = {{0, 0x00643C90, -1}, {0, 0x00644093, -1}, {1000, 0x00003C90, -1},
                      {5'000'000'000, 0x00004083, -1}};
    FramePlayer player(kRate);
    auto progress = std::make_shared<PlaybackProgress>();
    player.HandOver(song, 0, progress);
    Texts sent;
    const auto send = [&](std::uint32_t message) { sent.push_back(HexText(ShortMessageBytes(message))); };
    player.BeginCycle(0, send);
    while (player.NextOffset(0) >= 0 && player.NextOffset(0) < 1024)
        player.Advance();
    player.EndCycle(1024);
    EXPECT_FALSE(player.LetGo()) << "freed while the realtime thread holds it";

    player.Withdraw();
    player.BeginCycle(1024, send);
    Texts expected{"83 40 00"};
    const Texts silenced = SilencedChannels();
    expected.insert(expected.end(), silenced.begin(), silenced.end());
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(progress->finished);
    EXPECT_TRUE(player.LetGo());
    EXPECT_FALSE(player.Busy());
}

// ---- The timer thread of a wire port.

// A wire port whose wire is a list, with the moment each message was put on it.
class ListWirePort final : public WirePort {
  public:
    ~ListWirePort() override { StopPlaying(); }
    struct Put_ {
        std::vector<std::uint8_t> bytes;
        Clock::time_point at;
    };
    std::vector<Put_> Taken() {
        std::lock_guard lock(mutex_);
        return taken_;
    }
    Texts TakenTexts() {
        Texts texts;
        for (const auto &put : Taken())
            texts.push_back(HexText(put.bytes));
        return texts;
    }

  private:
    void Put(std::span<const std::uint8_t> bytes) override {
        std::lock_guard lock(mutex_);
        taken_.push_back({{bytes.begin(), bytes.end()}, Clock::now()});
    }
    std::mutex mutex_;
    std::vector<Put_> taken_;
};

bool WaitUntil(const PlaybackProgress &progress, Clock::duration limit) {
    const auto deadline = Clock::now() + limit;
    while (!progress.finished && Clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    return progress.finished;
}

TEST(TimerPlaying, NoMessageLeavesEarlyAndHardlyAnyLate) {
    const auto song = handmade::Song(400, 3); // 1.3 s, across the change of tempo
    ListWirePort port;
    auto progress = std::make_shared<PlaybackProgress>();
    const auto beforePlaying = Clock::now();
    port.Play(song, 0, progress);
    ASSERT_TRUE(WaitUntil(*progress, 10s));

    const auto taken = port.Taken();
    ASSERT_EQ(taken.size(), song->messages.size());
    const auto dueAfter = [&](Clock::time_point start, std::size_t i) {
        return start + std::chrono::nanoseconds(song->messages[i].nanoseconds);
    };
    // The timer's own start lies between Play and the earliest message
    // against its time.
    Clock::time_point start = taken[0].at;
    for (std::size_t i = 0; i < taken.size(); ++i) {
        EXPECT_GE(taken[i].at, dueAfter(beforePlaying, i)) << "message " << i << " left early";
        start = std::min(start, taken[i].at - std::chrono::nanoseconds(song->messages[i].nanoseconds));
    }
    std::vector<double> lateMs;
    for (std::size_t i = 0; i < taken.size(); ++i)
        lateMs.push_back(std::chrono::duration<double, std::milli>(taken[i].at - dueAfter(start, i)).count());
    std::sort(lateMs.begin(), lateMs.end());
    // A test machine under load holds a thread up now and then, beyond what
    // a timer can help; a timer that drifts, polls coarsely or reckons from
    // the message before shows in the middle of the figures already.
    EXPECT_LT(lateMs[lateMs.size() / 2], 1.0)
        << "median; 90th percentile " << lateMs[lateMs.size() * 9 / 10] << " ms, latest "
        << lateMs.back() << " ms";
    EXPECT_GE(progress->nanoseconds, song->lengthNanoseconds);
}

TEST(TimerPlaying, StoppingIsImmediateAndLeavesNoNoteSounding) {
    const auto song = handmade::Song(2000, 10); // about 20 s
    ListWirePort port;
    auto progress = std::make_shared<PlaybackProgress>();
    port.Play(song, 0, progress);
    std::this_thread::sleep_for(300ms);
    port.SendShort(0x00644591); // a key of the window's, at once
    const auto stopStart = Clock::now();
    port.StopPlaying();
    EXPECT_LT(Clock::now() - stopStart, 50ms);
    EXPECT_TRUE(progress->finished);

    const Texts taken = port.TakenTexts();
    ASSERT_GT(taken.size(), 32u);
    EXPECT_NE(std::find(taken.begin(), taken.end(), "91 45 64"), taken.end());
    const Texts tail(taken.end() - 32, taken.end());
    EXPECT_EQ(tail, SilencedChannels());
    std::vector<std::vector<std::uint8_t>> songTraffic;
    for (const auto &put : port.Taken())
        if (HexText(put.bytes) != "91 45 64")
            songTraffic.push_back(put.bytes);
    EXPECT_TRUE(handmade::EveryNoteEnds(ShortsOf(songTraffic)));

    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(port.TakenTexts().size(), taken.size()) << "the song went on after stopping";
    port.StopPlaying();
    EXPECT_EQ(port.TakenTexts().size(), taken.size()) << "stopping twice silenced twice";
}

TEST(TimerPlaying, PlayingAnewEndsTheSongBeforeAndStartsWhereAsked) {
    const auto song = handmade::Song(2000, 10);
    ListWirePort port;
    auto first = std::make_shared<PlaybackProgress>();
    port.Play(song, 0, first);
    std::this_thread::sleep_for(100ms);
    const std::int64_t from = handmade::TickTime(4000);
    auto second = std::make_shared<PlaybackProgress>();
    port.Play(song, from, second);
    EXPECT_TRUE(first->finished);
    std::this_thread::sleep_for(100ms);
    port.StopPlaying();

    const Texts taken = port.TakenTexts();
    const Texts silenced = SilencedChannels();
    const auto firstSilence = std::search(taken.begin(), taken.end(), silenced.begin(), silenced.end());
    ASSERT_NE(firstSilence, taken.end());
    const auto afterIt = firstSilence + 32;
    ASSERT_NE(afterIt, taken.end());
    const std::size_t expectedFirst = playing::FirstMessageFrom(*song, from);
    EXPECT_EQ(*afterIt, HexText(ShortMessageBytes(song->messages[expectedFirst].shortMessage)));
}

// ---- The background port.

TEST(BackgroundPlaying, SongsPassInOrderWithTheOtherMessages) {
    RecordingMidiPlatform platform{{"synth"}};
    BackgroundWork work;
    BackgroundPort port(work, [&](const std::atomic<bool> &, PortProblem &) { return platform.Open(0); });
    auto progress = std::make_shared<PlaybackProgress>();
    port.SendShort(0x00643C90);
    port.Play(handmade::Song(4), 0, progress);
    port.SendShort(0x00003C90);
    port.StopPlaying();
    ASSERT_TRUE(port.WaitUntilPassedOn(5s));

    std::vector<RecordedEvent::Kind> kinds;
    for (const auto &event : platform.Events())
        kinds.push_back(event.kind);
    using Kind = RecordedEvent::Kind;
    ASSERT_GE(kinds.size(), 5u);
    EXPECT_EQ(std::vector<Kind>(kinds.begin(), kinds.begin() + 5),
              (std::vector<Kind>{Kind::Open, Kind::Short, Kind::Play, Kind::Short, Kind::Stop}));
    EXPECT_TRUE(progress->finished);
}

TEST(BackgroundPlaying, ASongForAPortThatNeverCameUpHasFinished) {
    BackgroundWork work;
    BackgroundPort port(work, [](const std::atomic<bool> &, PortProblem &) { return nullptr; });
    ASSERT_FALSE(port.WaitUntilSettled());
    auto progress = std::make_shared<PlaybackProgress>();
    port.Play(handmade::Song(4), 0, progress);
    EXPECT_TRUE(progress->finished);
}
} // namespace
