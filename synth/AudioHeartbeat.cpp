#include "synth/AudioHeartbeat.h"

#include <algorithm>
#include <thread>

namespace {
constexpr auto kPollInterval = std::chrono::milliseconds(5);
}

void AudioHeartbeat::Restart(Clock::time_point now) {
    startPeriods_ = seenPeriods_ = periods_.load(std::memory_order_relaxed);
    deadline_ = now + kStartGrace;
}

bool AudioHeartbeat::Alive(Clock::time_point now) {
    const std::uint64_t periods = periods_.load(std::memory_order_relaxed);
    if (periods != seenPeriods_) {
        seenPeriods_ = periods;
        // The first periods do not end the grace: an output may play one at
        // once and the next only after its server has set up the stream
        // (PulseAudio: over a second).
        deadline_ = std::max(deadline_, now + kSilenceLimit);
    }
    return now < deadline_;
}

bool AudioHeartbeat::WaitForFirstPeriod(Clock::duration limit) {
    const auto end = Clock::now() + limit;
    while (periods_.load(std::memory_order_relaxed) == startPeriods_) {
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}
