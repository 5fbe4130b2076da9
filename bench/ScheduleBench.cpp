// What playing a song costs the thread that plays it: a 16-channel song of
// over a million messages, scheduled in JACK's process callback (the frame
// clock, driven here cycle by cycle without a server) and on the ALSA port's
// timer thread (played in real time for a stretch of the song, at two
// densities). Each reports the CPU time of the scheduling per second of song,
// in percent of one core ("cpu_per_song_second_pct"); the messages themselves
// go nowhere. The timer thread is set beside a thread that only wakes at the
// same moments.
//   build/bench/schedule_bench

#include "midi/ports/FramePlayer.h"
#include "midi/ports/TimedPlayer.h"
#include "tests/support/HandMadeSong.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {
constexpr std::uint32_t kRate = 48000;

// A note every `spacingTicks` ticks, each with its note-off, a pan now and
// then and a system exclusive message now and then: 1 tick is a note every
// millisecond (about 11 minutes of song), far denser than music; 8 ticks is
// still a busy sixteen-part song (about 80 minutes).
const std::shared_ptr<Schedule> &MillionMessages(int spacingTicks = 1) {
    static std::map<int, std::shared_ptr<Schedule>> songs;
    auto &song = songs[spacingTicks];
    if (!song)
        song = handmade::Song(500'000, spacingTicks);
    return song;
}

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The whole song, as the process callback walks it at `period` frames a cycle.
void FrameClock(benchmark::State &state) {
    const auto &song = MillionMessages();
    const auto period = static_cast<std::uint32_t>(state.range(0));
    std::uint64_t sent = 0;
    double songSeconds = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double cpuBefore = ProcessCpuSeconds();
        FramePlayer player(kRate);
        auto progress = std::make_shared<PlaybackProgress>();
        player.HandOver(song, 0, progress);
        std::uint32_t cycle = 0;
        const auto send = [&](std::uint32_t message) { sent += message; };
        while (!progress->finished.load(std::memory_order_relaxed)) {
            player.BeginCycle(cycle, send);
            for (std::int64_t offset; (offset = player.NextOffset(cycle)) >= 0 && offset < period;) {
                sent += player.Next().shortMessage + static_cast<std::uint64_t>(offset);
                player.Advance();
            }
            player.EndCycle(cycle += period);
        }
        player.Withdraw();
        player.BeginCycle(cycle, send);
        player.LetGo();
        cpu += ProcessCpuSeconds() - cpuBefore;
        songSeconds += double(song->lengthNanoseconds) / 1e9;
    }
    benchmark::DoNotOptimize(sent);
    state.counters["messages"] = double(song->messages.size());
    state.counters["cpu_per_song_second_pct"] = 100.0 * cpu / songSeconds;
}
BENCHMARK(FrameClock)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

// A stretch of the song in real time on the timer thread; the main thread
// sleeps meanwhile, so the process's CPU time is the timer's.
void TimerThread(benchmark::State &state) {
    const auto &song = MillionMessages(static_cast<int>(state.range(1)));
    const auto stretch = std::chrono::seconds(state.range(0));
    std::uint64_t sent = 0;
    double cpu = 0;
    double wall = 0;
    std::int64_t latestNs = 0;
    std::vector<std::int64_t> lateness;
    lateness.reserve(std::size_t{20'000} * static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // The song's start as the first message shows it: the player's own
        // start is its thread's, a little after Play.
        std::optional<std::chrono::steady_clock::time_point> songStart;
        TimedPlayer player([&](const TimedMessage &message, const Schedule &) {
            sent += message.shortMessage;
            const auto now = std::chrono::steady_clock::now();
            const auto offset = std::chrono::nanoseconds(message.nanoseconds);
            if (!songStart)
                songStart = now - offset;
            const std::int64_t late = (now - (*songStart + offset)).count();
            lateness.push_back(late);
            latestNs = std::max(latestNs, late);
        });
        auto progress = std::make_shared<PlaybackProgress>();
        const double cpuBefore = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        player.Play(song, 0, progress, [](std::uint32_t) {});
        std::this_thread::sleep_for(stretch);
        player.Stop([](std::uint32_t) {});
        cpu += ProcessCpuSeconds() - cpuBefore;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(sent);
    state.counters["messages_per_second"] = double(song->messages.size()) * 1e9 / double(song->lengthNanoseconds);
    state.counters["cpu_per_song_second_pct"] = 100.0 * cpu / wall;
    // How late the messages left, against the first one's moment.
    std::ranges::sort(lateness);
    if (!lateness.empty())
        state.counters["late_p99_us"] = double(lateness[lateness.size() * 99 / 100]) / 1e3;
    state.counters["late_max_us"] = double(latestNs) / 1e3;
}
BENCHMARK(TimerThread)->Args({5, 1})->Args({5, 8})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the system asks for the wake-ups alone: a thread that waits as the
// timer thread does, until each of the song's moments, and does nothing
// else. The timer thread's cost above this is the scheduling's own.
void WakeUpsAlone(benchmark::State &state) {
    const auto &song = MillionMessages(static_cast<int>(state.range(1)));
    const auto stretch = std::chrono::seconds(state.range(0));
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable wake;
        const double cpuBefore = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        std::thread waiter([&] {
            std::unique_lock lock(mutex);
            for (const TimedMessage &message : song->messages) {
                const auto due = start + std::chrono::nanoseconds(message.nanoseconds);
                if (due > start + stretch)
                    break;
                wake.wait_until(lock, due, [] { return false; });
            }
        });
        waiter.join();
        cpu += ProcessCpuSeconds() - cpuBefore;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["cpu_per_song_second_pct"] = 100.0 * cpu / wall;
}
BENCHMARK(WakeUpsAlone)->Args({5, 1})->Args({5, 8})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
