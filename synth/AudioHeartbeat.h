#pragma once
// Whether an audio output still plays. Its realtime thread counts every
// period it plays; another thread asks now and then whether the count has
// moved lately. A sound server that dies ends FluidSynth's output thread, and
// one that is stopped stops calling it: either way the count stands still.

#include <atomic>
#include <chrono>
#include <cstdint>

class AudioHeartbeat {
  public:
    using Clock = std::chrono::steady_clock;
    // No period for this long: the output has stopped playing.
    static constexpr Clock::duration kSilenceLimit = std::chrono::seconds(1);
    // A freshly started output may take this long to play steadily (a sound
    // server that sets up a stream, a JACK client that activates), however
    // many periods it plays meanwhile.
    static constexpr Clock::duration kStartGrace = std::chrono::seconds(2);

    // The output's realtime thread, once a period: lock-free, no allocation.
    void Beat() { periods_.fetch_add(1, std::memory_order_relaxed); }

    // The rest run on the one thread that starts outputs and asks after them.
    // An output starts now: its periods count from here, and it has the
    // grace period for its first one.
    void Restart(Clock::time_point now = Clock::now());
    // True while periods come, or while a fresh output is within its grace.
    bool Alive(Clock::time_point now = Clock::now());
    // Waits until a period has been played since Restart, at most `limit`.
    bool WaitForFirstPeriod(Clock::duration limit);

  private:
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
    std::atomic<std::uint64_t> periods_{0};
    std::uint64_t startPeriods_ = 0;
    std::uint64_t seenPeriods_ = 0;
    Clock::time_point deadline_{};
};
