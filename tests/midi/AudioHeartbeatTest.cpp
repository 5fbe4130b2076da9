// How the built-in synthesizer tells an audio output that plays from one
// whose sound server died or stopped, on a clock of the test's own.

#include "synth/AudioHeartbeat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {
using namespace std::chrono_literals;
using Clock = AudioHeartbeat::Clock;

class Heartbeat : public testing::Test {
  protected:
    void SetUp() override { heartbeat.Restart(start); }

    AudioHeartbeat heartbeat;
    const Clock::time_point start{Clock::duration(1'000'000'000)};
};

TEST_F(Heartbeat, AFreshOutputHasItsGraceBeforeItsFirstPeriod) {
    EXPECT_TRUE(heartbeat.Alive(start));
    EXPECT_TRUE(heartbeat.Alive(start + AudioHeartbeat::kStartGrace - 1ms));
    EXPECT_FALSE(heartbeat.Alive(start + AudioHeartbeat::kStartGrace));
}

// PulseAudio plays a first period at once and the next one a second later.
TEST_F(Heartbeat, ItsFirstPeriodsDoNotEndTheGrace) {
    heartbeat.Beat();
    EXPECT_TRUE(heartbeat.Alive(start + 5ms));
    EXPECT_TRUE(heartbeat.Alive(start + AudioHeartbeat::kStartGrace - 1ms));
    EXPECT_FALSE(heartbeat.Alive(start + AudioHeartbeat::kStartGrace));
}

TEST_F(Heartbeat, PeriodsKeepItAliveAndASilentSecondEndsIt) {
    Clock::time_point now = start;
    for (int period = 0; period < 10; ++period) {
        now += 500ms;
        heartbeat.Beat();
        EXPECT_TRUE(heartbeat.Alive(now)) << "period " << period;
    }
    EXPECT_TRUE(heartbeat.Alive(now + AudioHeartbeat::kSilenceLimit - 1ms));
    EXPECT_FALSE(heartbeat.Alive(now + AudioHeartbeat::kSilenceLimit));
}

// An output that stopped is dead until its periods come again.
TEST_F(Heartbeat, PeriodsThatComeAgainBringItBack) {
    heartbeat.Beat();
    EXPECT_TRUE(heartbeat.Alive(start + 100ms));
    EXPECT_FALSE(heartbeat.Alive(start + 5s));
    heartbeat.Beat();
    EXPECT_TRUE(heartbeat.Alive(start + 6s));
}

// The periods of the output before do not count for the next one.
TEST_F(Heartbeat, ARestartWaitsForAPeriodOfItsOwn) {
    heartbeat.Beat();
    heartbeat.Restart(start + 10s);
    EXPECT_FALSE(heartbeat.WaitForFirstPeriod(20ms));
    std::thread output([this] {
        std::this_thread::sleep_for(20ms);
        heartbeat.Beat();
    });
    EXPECT_TRUE(heartbeat.WaitForFirstPeriod(5s));
    output.join();
}
} // namespace
