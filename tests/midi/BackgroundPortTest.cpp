// A port on a thread of its own: what is sent before it is there arrives
// afterwards in order; a port that never comes up says why and swallows
// everything; nothing follows a system exclusive message within the pause;
// a port that loses its receiver says so and finds it again; and letting go
// of the port never waits for the real one, however long it is held up.

#include "midi/ports/BackgroundPort.h"
#include "midi/ports/BackgroundWork.h"
#include "midi/SystemMessages.h"
#include "tests/support/RecordingMidiPlatform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Texts = std::vector<std::string>;

constexpr std::uint8_t kGsReset[]{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
// Long enough for the port's thread to have done what it was asked.
constexpr auto kSettleLimit = 5s;
// What "at once" means for whoever lets go of a port.
constexpr auto kAtOnce = 100ms;

std::uint32_t NoteOn(int note) {
    return static_cast<std::uint32_t>(0x90 | note << 8 | 100 << 16);
}

// Fast checks, so that the tests of losing and finding a receiver are quick.
BackgroundPort::Timing QuickTiming() {
    return {50ms, 5ms, 20ms};
}

template <typename Action> Clock::duration TimeOf(Action action) {
    const auto start = Clock::now();
    action();
    return Clock::now() - start;
}

// An opener that waits for the test's word, then opens the recorder's port,
// or gives up when the port is let go first.
class GatedOpener {
  public:
    explicit GatedOpener(RecordingMidiPlatform &platform) : platform_(platform) {}
    BackgroundPort::Opener Opener() {
        return [this](const std::atomic<bool> &cancelled, PortProblem &) -> std::unique_ptr<MidiPort> {
            auto word = gate_.get_future();
            while (word.wait_for(1ms) != std::future_status::ready)
                if (cancelled)
                    return nullptr;
            return platform_.Open(0);
        };
    }
    void Release() { gate_.set_value(); }

  private:
    RecordingMidiPlatform &platform_;
    std::promise<void> gate_;
};

TEST(BackgroundPort, WhatWasSentBeforeItCameUpArrivesFirstAndInOrder) {
    RecordingMidiPlatform platform{{"synth"}};
    GatedOpener opener(platform);
    BackgroundWork work; // after what the port's thread uses, so that it ends first
    BackgroundPort port(work, opener.Opener(), QuickTiming());

    port.SendLong(kGsReset);
    port.SendShort(NoteOn(60));
    port.Reset();
    port.SendShort(NoteOn(62));
    std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(platform.Events().empty());

    opener.Release();
    ASSERT_TRUE(port.WaitUntilSettled());
    port.SendShort(NoteOn(64));
    ASSERT_TRUE(port.WaitUntilPassedOn(kSettleLimit));

    const auto &events = platform.Events();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].kind, RecordedEvent::Kind::Open);
    EXPECT_EQ(events[3].kind, RecordedEvent::Kind::Reset);
    EXPECT_EQ(platform.MessageTexts(),
              (Texts{"F0 41 10 42 12 40 00 7F 00 41 F7", "90 3C 64", "90 3E 64", "90 40 64"}));
}

// Messages keep coming while the port comes up: none may overtake one held
// back, none may be lost between holding and passing on.
TEST(BackgroundPort, NothingIsLostOrReorderedWhileItComesUp) {
    RecordingMidiPlatform platform{{"synth"}};
    GatedOpener opener(platform);
    BackgroundWork work; // after what the port's thread uses, so that it ends first
    BackgroundPort port(work, opener.Opener(), QuickTiming());

    Texts sent;
    constexpr int kMessages = 3000;
    for (int index = 0; index < kMessages; ++index) {
        if (index == kMessages / 3)
            opener.Release();
        const int note = index % 128;
        const int velocity = index / 128 + 1;
        port.SendShort(static_cast<std::uint32_t>(0x90 | note << 8 | velocity << 16));
        sent.push_back(
            HexText({0x90, static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(velocity)}));
    }
    ASSERT_TRUE(port.WaitUntilPassedOn(kSettleLimit));
    EXPECT_EQ(platform.MessageTexts(), sent);
}

struct FailureCase {
    const char *name;
    BackgroundPort::Opener opener;
    PortProblem problem;
    std::string detail;
};

class FailingOpen : public ::testing::TestWithParam<FailureCase> {};

// An opener that throws (out of memory while a soundfont loads) fails the
// port as one that returns null does, and never ends the program.
TEST_P(FailingOpen, SaysWhyOnceAndSwallowsEverything) {
    BackgroundWork work;
    BackgroundPort port(work, GetParam().opener, QuickTiming());
    std::vector<bool> early;
    port.WhenSettled([&early](bool opened) { early.push_back(opened); });
    port.SendShort(NoteOn(60));
    EXPECT_FALSE(port.WaitUntilSettled());
    port.SendLong(kGsReset);
    port.Reset();
    EXPECT_TRUE(port.WaitUntilPassedOn(kSettleLimit));

    std::vector<bool> late;
    port.WhenSettled([&late](bool opened) { late.push_back(opened); });
    EXPECT_EQ(early, std::vector<bool>{false});
    EXPECT_EQ(late, std::vector<bool>{false});
    EXPECT_EQ(port.Problem(), GetParam().problem);
    EXPECT_EQ(port.ProblemDetail(), GetParam().detail);
}

INSTANTIATE_TEST_SUITE_P(
    BackgroundPort, FailingOpen,
    ::testing::Values(
        FailureCase{"Refused", [](const std::atomic<bool> &, PortProblem &) { return nullptr; },
                    PortProblem::CannotOpen, ""},
        FailureCase{"NoSoundFont",
                    [](const std::atomic<bool> &, PortProblem &problem) {
                        problem = PortProblem::NoSoundFont;
                        return nullptr;
                    },
                    PortProblem::NoSoundFont, ""},
        FailureCase{"Threw",
                    [](const std::atomic<bool> &, PortProblem &) -> std::unique_ptr<MidiPort> {
                        throw std::bad_alloc();
                    },
                    PortProblem::InternalError, "std::bad_alloc"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BackgroundPort, APortThatCameUpSaysSoOnce) {
    RecordingMidiPlatform platform{{"synth"}};
    GatedOpener opener(platform);
    BackgroundWork work; // after what the port's thread uses, so that it ends first
    BackgroundPort port(work, opener.Opener(), QuickTiming());
    int told = 0;
    port.WhenSettled([&told](bool opened) { told += opened ? 1 : 100; });
    opener.Release();
    ASSERT_TRUE(port.WaitUntilSettled());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(port.Problem(), PortProblem::None);
}

// A real port whose every step can be held up, as by a stopped server, and
// which notes when each message reached it.
class ScriptedPort : public MidiPort {
  public:
    struct Script {
        std::mutex mutex;
        std::vector<std::pair<std::string, Clock::time_point>> arrivals;
        std::atomic<bool> alive{true};
        std::atomic<bool> recovers{false};
        std::atomic<int> opens{0};
        std::atomic<int> closes{0};
        std::atomic<bool> keepsPause{false};
        std::shared_future<void> sendGate; // a send waits for it when valid

        std::vector<std::string> Arrived() {
            std::lock_guard lock(mutex);
            std::vector<std::string> texts;
            for (const auto &arrival : arrivals)
                texts.push_back(arrival.first);
            return texts;
        }
    };

    explicit ScriptedPort(Script &script) : script_(script) { ++script_.opens; }
    ~ScriptedPort() override { ++script_.closes; }
    void SendShort(std::uint32_t message) override { Arrive(HexText(ShortMessageBytes(message))); }
    void SendLong(std::span<const std::uint8_t> sysex) override { Arrive(HexText({sysex.begin(), sysex.end()})); }
    void Reset() override { Arrive("reset"); }
    bool KeepsSysExPause() const override { return script_.keepsPause; }
    bool Alive() override { return script_.alive; }
    bool Recover() override {
        if (!script_.recovers)
            return false;
        script_.alive = true;
        return true;
    }

  private:
    void Arrive(std::string text) {
        if (script_.sendGate.valid())
            script_.sendGate.wait();
        std::lock_guard lock(script_.mutex);
        script_.arrivals.emplace_back(std::move(text), Clock::now());
    }
    Script &script_;
};

BackgroundPort::Opener OpensScripted(ScriptedPort::Script &script) {
    return [&script](const std::atomic<bool> &, PortProblem &) {
        return std::make_unique<ScriptedPort>(script);
    };
}

struct PauseCase {
    const char *name;
    bool portKeepsPause;
    bool waitsHere;
};

class SysExPause : public ::testing::TestWithParam<PauseCase> {};

// The sender never waits; the port holds back what follows a system
// exclusive message, unless the real port keeps that pause itself.
TEST_P(SysExPause, NothingFollowsWithinThePause) {
    ScriptedPort::Script script;
    BackgroundWork work;
    script.keepsPause = GetParam().portKeepsPause;
    BackgroundPort port(work, OpensScripted(script), BackgroundPort::DefaultTiming());
    ASSERT_TRUE(port.WaitUntilSettled());

    const auto sending = TimeOf([&port] {
        port.SendLong(kGsReset);
        port.SendShort(NoteOn(60));
        port.SendLong(kGsReset);
        port.SendShort(NoteOn(62));
    });
    EXPECT_LT(sending, 10ms);
    ASSERT_TRUE(port.WaitUntilPassedOn(kSettleLimit));

    std::lock_guard lock(script.mutex);
    const auto &arrivals = script.arrivals;
    ASSERT_EQ(arrivals.size(), 4u);
    for (std::size_t sysex : {0u, 2u}) {
        const auto gap = arrivals[sysex + 1].second - arrivals[sysex].second;
        if (GetParam().waitsHere)
            EXPECT_GE(gap, 50ms) << "after message " << sysex;
        else
            EXPECT_LT(gap, 40ms) << "after message " << sysex;
    }
}

INSTANTIATE_TEST_SUITE_P(BackgroundPort, SysExPause,
                         ::testing::Values(PauseCase{"WireWithoutPause", false, true},
                                           PauseCase{"PortKeepsItsOwn", true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A single part setting takes effect as a controller does: what follows it
// waits for no pause, while what follows a reset still does.
TEST(BackgroundPort, PausesOnlyAfterWhatTheModuleNeedsTimeFor) {
    ScriptedPort::Script script;
    BackgroundWork work;
    BackgroundPort port(work, OpensScripted(script), BackgroundPort::DefaultTiming());
    ASSERT_TRUE(port.WaitUntilSettled());
    const auto keyShift = sysex::GsDataSet(sysex::GsPartAddress(3, 0x16), 0x41);

    for (int i = 0; i < 3; ++i)
        port.SendLong(keyShift);
    port.SendLong(kGsReset);
    port.SendShort(NoteOn(60));
    ASSERT_TRUE(port.WaitUntilPassedOn(kSettleLimit));

    std::lock_guard lock(script.mutex);
    const auto &arrivals = script.arrivals;
    ASSERT_EQ(arrivals.size(), 5u);
    EXPECT_LT(arrivals[3].second - arrivals[0].second, 40ms) << "three part settings, then the reset";
    EXPECT_GE(arrivals[4].second - arrivals[3].second, 50ms) << "the note after the reset";
}

// Letting go of a port returns at once: while the opener is held up, and
// while a send is; the port's thread ends by itself once they return.
TEST(BackgroundPort, LettingGoNeverWaitsForTheRealPort) {
    std::promise<void> serverBack;
    std::shared_future<void> back = serverBack.get_future().share();
    ScriptedPort::Script script;
    BackgroundWork work;
    {
        auto port = std::make_unique<BackgroundPort>(
            work,
            [back](const std::atomic<bool> &, PortProblem &) -> std::unique_ptr<MidiPort> {
                back.wait(); // a stopped server does not hear a cancel
                return nullptr;
            },
            QuickTiming());
        port->SendShort(NoteOn(60));
        EXPECT_LT(TimeOf([&port] { port.reset(); }), kAtOnce);
    }

    script.sendGate = back;
    auto sending = std::make_unique<BackgroundPort>(work, OpensScripted(script), QuickTiming());
    ASSERT_TRUE(sending->WaitUntilSettled());
    sending->SendShort(NoteOn(60));
    sending->Reset();
    EXPECT_LT(TimeOf([&sending] { sending.reset(); }), kAtOnce);
    EXPECT_EQ(work.Running(), 2);

    serverBack.set_value();
    EXPECT_TRUE(work.StopAll(kSettleLimit));
    // What was sent before letting go still went out, the reset last.
    EXPECT_EQ(script.Arrived(), (Texts{"90 3C 64", "reset"}));
    EXPECT_EQ(script.closes, 1);
}

// The owner's bound holds even for a job that never ends by itself.
TEST(BackgroundWork, StopAllGivesUpAfterItsBound) {
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> asked{false};
    BackgroundWork work;
    work.Start([released] { released.wait(); }, [&asked] { asked = true; });
    bool allEnded = true;
    const auto waited = TimeOf([&] { allEnded = work.StopAll(30ms); });
    EXPECT_FALSE(allEnded);
    EXPECT_TRUE(asked);
    EXPECT_LT(waited, kAtOnce);
    release.set_value(); // the job let go of ends on its own
}

// A port whose receiver goes away says so once, drops what is sent meanwhile
// (the set-up is sent again when it is back), and is back either by
// recovering or by being opened anew.
struct ReachCase {
    const char *name;
    bool recovers;
    bool reopens;
};

class LosingTheReceiver : public ::testing::TestWithParam<ReachCase> {};

TEST_P(LosingTheReceiver, SaysSoOnceAndFindsItAgain) {
    ScriptedPort::Script script;
    std::mutex toldMutex;
    std::vector<bool> told;
    std::condition_variable toldSignal;
    BackgroundWork work;
    script.recovers = GetParam().recovers;
    BackgroundPort port(work, OpensScripted(script), QuickTiming());
    port.WhenConnectionChanges([&](bool connected) {
        std::lock_guard lock(toldMutex);
        told.push_back(connected);
        toldSignal.notify_all();
    });
    const auto waitForTold = [&](std::size_t count) {
        std::unique_lock lock(toldMutex);
        return toldSignal.wait_for(lock, kSettleLimit, [&] { return told.size() >= count; });
    };
    ASSERT_TRUE(port.WaitUntilSettled());

    script.alive = false;
    ASSERT_TRUE(GetParam().recovers || waitForTold(1));
    if (!GetParam().recovers) {
        port.SendShort(NoteOn(60)); // nobody hears it: dropped, not held
        std::this_thread::sleep_for(30ms);
        script.alive = true; // the server is back: the next opening finds it
    }
    ASSERT_TRUE(waitForTold(2));
    port.SendShort(NoteOn(62));
    ASSERT_TRUE(port.WaitUntilPassedOn(kSettleLimit));

    std::lock_guard lock(toldMutex);
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
    EXPECT_EQ(script.Arrived(), Texts{"90 3E 64"});
    EXPECT_EQ(script.opens > 1, GetParam().reopens);
    EXPECT_EQ(script.closes, script.opens - 1);
}

INSTANTIATE_TEST_SUITE_P(BackgroundPort, LosingTheReceiver,
                         ::testing::Values(ReachCase{"Recovers", true, false},
                                           ReachCase{"OpensAnew", false, true}),
                         [](const auto &info) { return std::string(info.param.name); });
} // namespace
