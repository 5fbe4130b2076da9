// A port that comes up in the background: what is sent before it is there
// arrives afterwards in order, a port that never comes up swallows it, and
// closing while it comes up calls the opener off.

#include "midi/ports/DeferredPort.h"
#include "tests/support/RecordingMidiPlatform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {
using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

constexpr std::uint8_t kGsReset[]{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};

std::uint32_t NoteOn(int note) {
    return static_cast<std::uint32_t>(0x90 | note << 8 | 100 << 16);
}

// An opener that waits for the test's word, then opens the recorder's port,
// or gives up when the port is closed first.
class GatedOpener {
  public:
    explicit GatedOpener(RecordingMidiPlatform &platform, bool opens = true)
        : platform_(platform), opens_(opens) {}
    DeferredPort::Opener Opener() {
        return [this](const std::atomic<bool> &cancelled) -> std::unique_ptr<MidiPort> {
            auto word = gate_.get_future();
            while (word.wait_for(1ms) != std::future_status::ready)
                if (cancelled)
                    return nullptr;
            return opens_ ? platform_.Open(0) : nullptr;
        };
    }
    void Release() { gate_.set_value(); }

  private:
    RecordingMidiPlatform &platform_;
    bool opens_;
    std::promise<void> gate_;
};

TEST(DeferredPort, WhatWasSentBeforeItCameUpArrivesFirstAndInOrder) {
    RecordingMidiPlatform platform{{"synth"}};
    GatedOpener opener(platform);
    DeferredPort port(opener.Opener());

    port.SendLong(kGsReset);
    port.SendShort(NoteOn(60));
    port.Reset();
    port.SendShort(NoteOn(62));
    EXPECT_TRUE(platform.Events().empty());

    opener.Release();
    ASSERT_TRUE(port.WaitUntilSettled());
    port.SendShort(NoteOn(64));

    const auto &events = platform.Events();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].kind, RecordedEvent::Kind::Open);
    EXPECT_EQ(events[3].kind, RecordedEvent::Kind::Reset);
    EXPECT_EQ(platform.MessageTexts(),
              (Texts{"F0 41 10 42 12 40 00 7F 00 41 F7", "90 3C 64", "90 3E 64", "90 40 64"}));
}

// Messages keep coming while the port comes up: none may overtake one held
// back, none may be lost between holding and passing on.
TEST(DeferredPort, NothingIsLostOrReorderedWhileItComesUp) {
    RecordingMidiPlatform platform{{"synth"}};
    GatedOpener opener(platform);
    DeferredPort port(opener.Opener());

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
    ASSERT_TRUE(port.WaitUntilSettled());
    EXPECT_EQ(platform.MessageTexts(), sent);
}

TEST(DeferredPort, APortThatNeverComesUpSaysSoAndSwallowsEverything) {
    RecordingMidiPlatform platform{{"synth"}};
    GatedOpener opener(platform, false);
    DeferredPort port(opener.Opener());

    std::vector<bool> early;
    port.WhenSettled([&early](bool opened) { early.push_back(opened); });
    port.SendShort(NoteOn(60));
    opener.Release();
    EXPECT_FALSE(port.WaitUntilSettled());
    port.SendLong(kGsReset);
    port.Reset();

    std::vector<bool> late;
    port.WhenSettled([&late](bool opened) { late.push_back(opened); });
    EXPECT_EQ(early, std::vector<bool>{false});
    EXPECT_EQ(late, std::vector<bool>{false});
    EXPECT_TRUE(platform.Events().empty());
}

TEST(DeferredPort, APortThatCameUpSaysSoOnce) {
    RecordingMidiPlatform platform{{"synth"}};
    GatedOpener opener(platform);
    DeferredPort port(opener.Opener());
    int told = 0;
    port.WhenSettled([&told](bool opened) { told += opened ? 1 : 100; });
    opener.Release();
    ASSERT_TRUE(port.WaitUntilSettled());
    EXPECT_EQ(told, 1);
}

// The opener would wait forever for a word that never comes: only the cancel
// ends it, and whoever closed the port hears nothing more from it.
TEST(DeferredPort, ClosingWhileItComesUpCallsTheOpenerOff) {
    RecordingMidiPlatform platform{{"synth"}};
    GatedOpener opener(platform);
    bool told = false;
    {
        DeferredPort port(opener.Opener());
        port.WhenSettled([&told](bool) { told = true; });
        port.SendShort(NoteOn(60));
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(told);
    EXPECT_TRUE(platform.Events().empty());
}
} // namespace
