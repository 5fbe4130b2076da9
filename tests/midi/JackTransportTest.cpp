// The real transport: a private jackd with the dummy backend, a JACK MIDI
// input made by the test, and the program's output device sending to it.

#include "tests/support/JackListener.h"
#include "tests/support/JackServer.h"
#include "midi/MidiOutDevice.h"
#include "tests/support/RecordingMidiPlatform.h"
#include "midi/SystemMessages.h"
#include "midi/system/SystemMidiPlatform.h"
#include "synth/BuiltinSynth.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {
using namespace std::chrono_literals;
using Texts = std::vector<std::string>;
constexpr auto kArrivalTimeout = 3s;
// Long enough for several JACK cycles, so a message that was going to come
// would have come.
constexpr auto kQuietPeriod = 300ms;

// One message as it reached the receiving port, with the frame it arrived at.
struct Arrival {
    std::string text;
    jack_nframes_t frame;
};

// A JACK MIDI input port made by the test. It keeps everything it receives,
// SysEx included, with the frame of each message, as jack_midi_dump does.
class Receiver {
  public:
    explicit Receiver(const std::string &client)
        : client_(jack_client_open(client.c_str(), JackNoStartServer, nullptr)) {
        if (!client_)
            throw std::runtime_error("no JACK client " + client);
        port_ = jack_port_register(client_, kPort, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, Process, this);
        jack_activate(client_);
    }
    ~Receiver() { jack_client_close(client_); }
    Receiver(const Receiver &) = delete;
    Receiver &operator=(const Receiver &) = delete;

    std::string PortName() const { return jack_port_name(port_); }
    jack_nframes_t SampleRate() const { return jack_get_sample_rate(client_); }
    // How often the server's frame clock has jumped past a cycle so far. A
    // server without realtime priority that wakes up late skips the cycles it
    // missed, and a message held for a pause then lands at the start of the
    // next cycle that does run: later than the pause, as late as the server.
    int SkippedCycles() const { return skips_.load(); }

    // The next count messages, or fewer when they do not come in time.
    Texts Receive(std::size_t count) { return TextsOf(ReceiveTimed(count)); }
    std::vector<Arrival> ReceiveTimed(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + kArrivalTimeout;
        while (Waiting() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        return Take(count);
    }
    // Whatever else arrives within the quiet period.
    Texts Rest() {
        std::this_thread::sleep_for(kQuietPeriod);
        return TextsOf(Take(Waiting()));
    }

  private:
    static constexpr const char *kPort = "in";

    static int Process(jack_nframes_t frames, void *self) {
        auto *receiver = static_cast<Receiver *>(self);
        void *buffer = jack_port_get_buffer(receiver->port_, frames);
        const jack_nframes_t cycleStart = jack_last_frame_time(receiver->client_);
        if (receiver->cycles_++ > 0 && cycleStart != receiver->lastCycleStart_ + frames)
            ++receiver->skips_;
        receiver->lastCycleStart_ = cycleStart;
        const jack_nframes_t count = jack_midi_get_event_count(buffer);
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) == 0)
                receiver->unseen_.push_back(
                    {HexText({event.buffer, event.buffer + event.size}), cycleStart + event.time});
        }
        // Never waits for the test's thread: a callback that blocks past its
        // cycle is skipped by the server, and whatever that cycle carried is
        // lost to the receiver. What cannot be handed over now goes next time.
        std::unique_lock lock(receiver->mutex_, std::try_to_lock);
        if (lock.owns_lock()) {
            receiver->arrived_.insert(receiver->arrived_.end(), receiver->unseen_.begin(),
                                      receiver->unseen_.end());
            receiver->unseen_.clear();
        }
        return 0;
    }
    std::size_t Waiting() {
        std::lock_guard lock(mutex_);
        return arrived_.size();
    }
    std::vector<Arrival> Take(std::size_t count) {
        std::lock_guard lock(mutex_);
        const auto end =
            arrived_.begin() + static_cast<std::ptrdiff_t>(std::min(count, arrived_.size()));
        std::vector<Arrival> taken(arrived_.begin(), end);
        arrived_.erase(arrived_.begin(), end);
        return taken;
    }
    static Texts TextsOf(const std::vector<Arrival> &arrivals) {
        Texts texts;
        for (const Arrival &arrival : arrivals)
            texts.push_back(arrival.text);
        return texts;
    }

    jack_client_t *client_;
    jack_port_t *port_ = nullptr;
    std::mutex mutex_;
    std::vector<Arrival> arrived_;
    // Only the process callback touches these three.
    std::vector<Arrival> unseen_;
    std::uint64_t cycles_ = 0;
    jack_nframes_t lastCycleStart_ = 0;
    std::atomic<int> skips_{0};
};

int IdOf(const MidiPlatform &platform, const std::string &name) {
    for (int id = 0; id < platform.DeviceCount(); ++id)
        if (platform.DeviceName(id) == name)
            return id;
    return -2;
}

Texts ControllersThatEndEverything() {
    Texts texts;
    for (char channel : std::string("0123456789ABCDEF")) {
        texts.push_back(std::string("B") + channel + " 7B 00");
        texts.push_back(std::string("B") + channel + " 78 00");
    }
    return texts;
}

class JackTransport : public testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = std::make_unique<JackServer>(); }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override {
        if (!server_->Running())
            GTEST_SKIP() << "jackd with the dummy backend does not start here, or a server named "
                         << JackServer::FixedName()
                         << " already runs (give this run a SONVARA_TEST_JACK_TAG of its own)";
    }
    // The JACK port of a receiver, as the program would list it now.
    int ListedId(SystemMidiPlatform &platform, const Receiver &receiver) {
        const int id = IdOf(platform, receiver.PortName());
        if (id < 0) {
            std::string listed;
            for (int other = 0; other < platform.DeviceCount(); ++other)
                listed += " '" + platform.DeviceName(other) + "'";
            ADD_FAILURE() << receiver.PortName() << " not listed; listed:" << listed;
        }
        return id;
    }

    static std::unique_ptr<JackServer> server_;
};

std::unique_ptr<JackServer> JackTransport::server_;

TEST_F(JackTransport, TheExactBytesArrive) {
    Receiver receiver("sonvara-probe");
    SystemMidiPlatform platform;
    CMidiOutDevice device{platform};
    ASSERT_TRUE(device.Open(ListedId(platform, receiver)));

    device.NoteOn(9, 60, 100);
    device.ControlChange(9, midi::kCcVolume, 100);
    device.LongMsg(sysex::kGsReset.data(), sysex::kGsReset.size());

    EXPECT_EQ(receiver.Receive(3),
              (Texts{"99 3C 64", "B9 07 64", "F0 41 10 42 12 40 00 7F 00 41 F7"}));
    EXPECT_EQ(receiver.Rest(), Texts{});
}

TEST_F(JackTransport, ClosingEndsTheSoundingNoteAndEveryChannel) {
    Receiver receiver("sonvara-probe");
    SystemMidiPlatform platform;
    CMidiOutDevice device{platform};
    ASSERT_TRUE(device.Open(ListedId(platform, receiver)));

    device.NoteOn(2, 60, 100);
    device.NoteOn(2, 64, 100);
    device.NoteOff(2, 64);
    device.Close();

    Texts expected{"92 3C 64", "92 40 64", "92 40 00", "92 3C 00"};
    const auto controllers = ControllersThatEndEverything();
    expected.insert(expected.end(), controllers.begin(), controllers.end());
    EXPECT_EQ(receiver.Receive(expected.size()), expected);
}

TEST_F(JackTransport, MalformedMessagesNeverReachTheWire) {
    Receiver receiver("sonvara-probe");
    SystemMidiPlatform platform;
    CMidiOutDevice device{platform};
    ASSERT_TRUE(device.Open(ListedId(platform, receiver)));

    const std::uint8_t unterminated[]{0xF0, 0x41, 0x10, 0x42};
    const std::uint8_t statusInside[]{0xF0, 0x41, 0x90, 0x42, 0xF7};
    device.ShortMsg(midi::kNoteOn, 0, 200, 100); // data byte with the status bit
    device.ShortMsg(0xF0, 0, 1, 2);              // no channel message
    device.LongMsg(unterminated, sizeof unterminated);
    device.LongMsg(statusInside, sizeof statusInside);
    device.NoteOn(0, 61, 1);

    EXPECT_EQ(receiver.Receive(1), Texts{"90 3D 01"});
    EXPECT_EQ(receiver.Rest(), Texts{});
}

TEST_F(JackTransport, PortsAreFoundByNameWhenOthersComeAndGo) {
    auto first = std::make_unique<Receiver>("sonvara-first");
    Receiver second("sonvara-second");
    SystemMidiPlatform platform;
    const int firstId = ListedId(platform, *first);
    const int secondId = ListedId(platform, second);

    first.reset(); // the second port moves down in JACK's list
    auto port = platform.Open(secondId);
    ASSERT_NE(port, nullptr);
    port->SendShort(0x00403C90);
    EXPECT_EQ(second.Receive(1), Texts{"90 3C 40"});

    EXPECT_EQ(platform.Open(firstId), nullptr);
}

// The built-in synthesizer asked to play on JACK, as it does where no sound
// server runs: a key played on it is heard on its output ports. (How soon is
// measured by bench/synth_bench.)
TEST_F(JackTransport, TheBuiltinSynthPlaysAKeyOnItsOutputPorts) {
    JackListener listener("sonvara-ears");
    ASSERT_TRUE(listener.Running());
    SynthOptions options;
    options.audioDrivers = {"jack"};
    PortProblem problem = PortProblem::None;
    auto synth = BuiltinSynth::StartPlaying(options, &problem);
    ASSERT_NE(synth, nullptr) << "problem " << static_cast<int>(problem);
    EXPECT_EQ(synth->AudioDriver(), "jack");
    synth->SendLong(sysex::kGsReset);
    ASSERT_EQ(listener.Listen("Sonvara synth"), 2);

    // Until a key is played, nothing is heard.
    listener.Arm();
    std::this_thread::sleep_for(kQuietPeriod);
    EXPECT_LT(listener.Peak(), JackListener::kAudible);

    synth->SendShort(0x007F3C90);
    const auto heard = listener.WaitForSound(kArrivalTimeout);
    ASSERT_TRUE(heard.has_value()) << "no sound on the synthesizer's output ports";
    std::this_thread::sleep_for(kQuietPeriod);
    EXPECT_GT(listener.Peak(), 0.01F);

    synth->SendShort(0x00003C90);
    synth->Reset();
}

// How the pause after a system exclusive message looks from the receiving
// port: the sending thread pauses (or not), then sends a note.
struct PauseCase {
    std::string name;
    std::chrono::milliseconds threadPause;
    // Sent at once, the next message waits in the port and goes out exactly
    // at the end of the pause; sent later, it may meet a later cycle.
    bool exact;
};

std::ostream &operator<<(std::ostream &out, const PauseCase &pause) {
    return out << pause.name;
}

class SysExPause : public JackTransport, public testing::WithParamInterface<PauseCase> {};

// JACK passes messages on at cycle boundaries (here every 1024 frames, 21.3 ms):
// a pause kept only by the sending thread arrives as two or three cycles.
TEST_P(SysExPause, HoldsAtTheReceivingPort) {
    Receiver receiver("sonvara-probe");
    SystemMidiPlatform platform;
    CMidiOutDevice device{platform};
    ASSERT_TRUE(device.Open(ListedId(platform, receiver)));
    const std::int64_t pauseFrames = std::int64_t{receiver.SampleRate()} * sysex::kPauseMs / 1000;
    const std::int64_t cycleFrames = 1024;

    int punctualRuns = 0;
    for (int run = 0; run < 5; ++run) {
        const int skipsBefore = receiver.SkippedCycles();
        device.LongMsg(sysex::kGsReset.data(), sysex::kGsReset.size());
        std::this_thread::sleep_for(GetParam().threadPause);
        device.NoteOn(0, 60 + run, 100);
        const auto arrived = receiver.ReceiveTimed(2);
        ASSERT_EQ(arrived.size(), 2u);
        ASSERT_EQ(arrived[0].text, "F0 41 10 42 12 40 00 7F 00 41 F7");
        const auto gap = static_cast<std::int32_t>(arrived[1].frame - arrived[0].frame);
        EXPECT_GE(gap, pauseFrames) << "run " << run;
        if (receiver.SkippedCycles() != skipsBefore)
            continue; // the server itself was late: only the lower bound holds
        ++punctualRuns;
        if (GetParam().exact)
            EXPECT_EQ(gap, pauseFrames) << "run " << run;
        else // a loaded machine may wake the thread late
            EXPECT_LT(gap, pauseFrames + 4 * cycleFrames) << "run " << run;
    }
    if (punctualRuns == 0)
        GTEST_SKIP() << "the JACK server skipped cycles in every run";
}

INSTANTIATE_TEST_SUITE_P(Pauses, SysExPause,
                         testing::Values(PauseCase{"ThreadPausesToo",
                                                   std::chrono::milliseconds(sysex::kPauseMs), false},
                                         PauseCase{"ThreadGoesOnAtOnce", 0ms, true}),
                         [](const auto &info) { return info.param.name; });

TEST_F(JackTransport, TwoSysExMessagesInARowEachGetTheirPause) {
    Receiver receiver("sonvara-probe");
    SystemMidiPlatform platform;
    CMidiOutDevice device{platform};
    ASSERT_TRUE(device.Open(ListedId(platform, receiver)));
    const auto mode2 = sysex::Sc88ModeMessage(1);

    const int skipsBefore = receiver.SkippedCycles();
    device.LongMsg(sysex::kGsReset.data(), sysex::kGsReset.size());
    device.LongMsg(mode2.data(), mode2.size());
    device.SetVolume(0, 100);

    const auto arrived = receiver.ReceiveTimed(3);
    ASSERT_EQ(arrived.size(), 3u);
    EXPECT_EQ(arrived[2].text, "B0 07 64");
    const std::int64_t pauseFrames = std::int64_t{receiver.SampleRate()} * sysex::kPauseMs / 1000;
    const auto first = static_cast<std::int32_t>(arrived[1].frame - arrived[0].frame);
    const auto second = static_cast<std::int32_t>(arrived[2].frame - arrived[1].frame);
    EXPECT_GE(first, pauseFrames);
    EXPECT_GE(second, pauseFrames);
    if (receiver.SkippedCycles() != skipsBefore)
        GTEST_SKIP() << "the JACK server skipped cycles: the pauses were at least " << pauseFrames
                     << " frames, but their exact length cannot be seen";
    EXPECT_EQ(first, pauseFrames);
    EXPECT_EQ(second, pauseFrames);
}

// One cycle's buffer holds a few thousand short messages; what does not fit
// waits for the next cycle instead of being lost.
TEST_F(JackTransport, ABurstLargerThanACycleArrivesWholeAndInOrder) {
    Receiver receiver("sonvara-probe");
    SystemMidiPlatform platform;
    CMidiOutDevice device{platform};
    ASSERT_TRUE(device.Open(ListedId(platform, receiver)));

    Texts expected;
    for (int i = 0; i < 6000; ++i) {
        device.ControlChange(i % 16, midi::kCcVolume, i % 128);
        expected.push_back(HexText(
            {static_cast<std::uint8_t>(0xB0 | i % 16), 0x07, static_cast<std::uint8_t>(i % 128)}));
    }

    EXPECT_EQ(receiver.Receive(expected.size()), expected);
}

// Named after the test binary (and the checkout's tag), never after a process:
// only a server of the same name takes over the slot of one that was killed.
TEST_F(JackTransport, TheServerNameIsTheSameOnEveryRun) {
    const char *tag = std::getenv("SONVARA_TEST_JACK_TAG");
    const std::string suffix = tag && *tag ? std::string("-") + tag : std::string();
    EXPECT_EQ(server_->Name(), "sonvara-midi_jack_tests" + suffix);
}

// Kept last: it kills the suite's server and starts it again under the same
// name, which takes over the slot that the killed server left behind.
TEST_F(JackTransport, AServerThatDiesIsNoticedQuietlyAndItsNameStartsAgain) {
    {
        auto receiver = std::make_unique<Receiver>("sonvara-probe");
        SystemMidiPlatform platform;
        CMidiOutDevice device{platform};
        ASSERT_TRUE(device.Open(ListedId(platform, *receiver)));
        device.NoteOn(0, 60, 100);
        EXPECT_EQ(receiver->Receive(1), Texts{"90 3C 64"});
        // Only the program's own client is left to say anything.
        receiver.reset();
        testing::internal::CaptureStderr();
        server_->Kill();
        std::this_thread::sleep_for(500ms);
        for (int i = 0; i < 20; ++i) {
            device.NoteOn(0, 60 + i, 100);
            device.LongMsg(sysex::kGsReset.data(), sysex::kGsReset.size());
        }
        device.Close();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    server_ = std::make_unique<JackServer>();
    EXPECT_TRUE(server_->Running());
}
} // namespace
