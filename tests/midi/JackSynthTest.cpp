// The built-in synthesizer on a private JACK server that goes away and comes
// back: the synthesizer notices that its audio output stopped, and plays
// again once it recovers on the server that is back.

#include "synth/BuiltinSynth.h"
#include "tests/support/JackListener.h"
#include "tests/support/JackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
constexpr auto kHearingTimeout = 3s;
// The synthesizer counts an output dead after a second without a period; the
// test allows a second more for a busy machine.
constexpr auto kNoticeLimit = 2s;

class JackSynth : public testing::Test {
  protected:
    void SetUp() override {
        server_ = std::make_unique<JackServer>();
        if (!server_->Running())
            GTEST_SKIP() << "jackd with the dummy backend does not start here, or a server named "
                         << JackServer::FixedName() << " already runs";
        SynthOptions options;
        options.audioDrivers = {"jack"};
        PortProblem problem = PortProblem::None;
        synth_ = BuiltinSynth::StartPlaying(options, &problem);
        ASSERT_NE(synth_, nullptr) << "problem " << static_cast<int>(problem);
        ASSERT_EQ(synth_->AudioDriver(), "jack");
    }

    // Plays a key and listens for it on the synthesizer's output ports.
    bool KeyIsHeard() {
        JackListener listener("sonvara-ears");
        if (!listener.Running() || listener.Listen("Sonvara synth") != 2)
            return false;
        listener.Arm();
        synth_->SendShort(0x007F3C90);
        const bool heard = listener.WaitForSound(kHearingTimeout).has_value();
        synth_->SendShort(0x00003C90);
        return heard;
    }

    // How long the synthesizer takes to find its output dead, at most `limit`.
    Clock::duration TimeUntilDead(Clock::duration limit) {
        const auto start = Clock::now();
        while (synth_->Alive() && Clock::now() - start < limit)
            std::this_thread::sleep_for(20ms);
        return Clock::now() - start;
    }

    std::unique_ptr<JackServer> server_;
    std::unique_ptr<BuiltinSynth> synth_;
};

TEST_F(JackSynth, StaysAliveWhileTheServerPlays) {
    std::this_thread::sleep_for(AudioHeartbeat::kStartGrace + 500ms);
    EXPECT_TRUE(synth_->Alive());
    EXPECT_TRUE(KeyIsHeard());
    EXPECT_TRUE(synth_->Alive());
}

TEST_F(JackSynth, NoticesADeadServerAndRecoversOnceItIsBack) {
    ASSERT_TRUE(KeyIsHeard());
    ASSERT_TRUE(synth_->Alive());
    // Past the fresh output's grace, a second without a period is the limit.
    std::this_thread::sleep_for(AudioHeartbeat::kStartGrace);
    ASSERT_TRUE(synth_->Alive());

    server_->Kill();
    const auto noticed = TimeUntilDead(5s);
    RecordProperty("noticed_ms", static_cast<int>(noticed / 1ms));
    EXPECT_LT(noticed, kNoticeLimit);
    EXPECT_FALSE(synth_->Alive());
    EXPECT_FALSE(synth_->Recover()) << "no server to recover on";
    EXPECT_FALSE(synth_->Alive());

    // The same name takes over the slot that the killed server left.
    server_ = std::make_unique<JackServer>();
    ASSERT_TRUE(server_->Running());
    const auto recovering = Clock::now();
    ASSERT_TRUE(synth_->Recover());
    RecordProperty("recovered_ms", static_cast<int>((Clock::now() - recovering) / 1ms));
    EXPECT_EQ(synth_->AudioDriver(), "jack");
    EXPECT_TRUE(synth_->Alive());
    EXPECT_TRUE(KeyIsHeard()) << "no sound after recovering";
}
} // namespace
