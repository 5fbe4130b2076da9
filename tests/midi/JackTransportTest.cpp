// The real transport: a private jackd with the dummy backend, a JACK MIDI
// input made by the test, and the program's output device sending to it.

#include "tests/support/JackListener.h"
#include "tests/support/JackMidiReceiver.h"
#include "tests/support/JackServer.h"
#include "gs/ChannelTransmit.h"
#include "midi/MidiOutDevice.h"
#include "tests/support/RecordingMidiPlatform.h"
#include "midi/SystemMessages.h"
#include "midi/ports/BackgroundWork.h"
#include "midi/system/SystemMidiPlatform.h"
#include "tests/support/HandMadeSong.h"
#include "song/SmfReader.h"
#include "song/SongSchedule.h"
#include "synth/BuiltinSynth.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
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
constexpr auto kQuietPeriod = jack_receiver_detail::kQuietPeriod;

int IdOf(const MidiPlatform &platform, const std::string &name) {
    for (int id = 0; id < platform.DeviceCount(); ++id)
        if (platform.DeviceName(id) == name)
            return id;
    return -2;
}

// Each of these controllers, value 0, channel by channel.
Texts ControllersOnEveryChannel(std::initializer_list<const char *> numbers) {
    Texts texts;
    for (char channel : std::string("0123456789ABCDEF"))
        for (const char *number : numbers)
            texts.push_back(std::string("B") + channel + " " + number + " 00");
    return texts;
}

Texts ControllersThatEndEverything() {
    return ControllersOnEveryChannel({"7B", "78"});
}

// What ends a song after its own notes: All Sound Off and Reset All
// Controllers, channel by channel.
Texts ControllersThatSilenceAndReset() {
    return ControllersOnEveryChannel({"78", "79"});
}

bool CameUp(MidiPort &port) {
    std::promise<bool> settled;
    port.WhenSettled([&settled](bool opened) { settled.set_value(opened); });
    return settled.get_future().get();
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
    int ListedId(SystemMidiPlatform &platform, const JackMidiReceiver &receiver) {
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
    JackMidiReceiver receiver("sonvara-probe");
    BackgroundWork work;
    SystemMidiPlatform platform(work);
    platform.ScanNow();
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
    JackMidiReceiver receiver("sonvara-probe");
    BackgroundWork work;
    SystemMidiPlatform platform(work);
    platform.ScanNow();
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
    JackMidiReceiver receiver("sonvara-probe");
    BackgroundWork work;
    SystemMidiPlatform platform(work);
    platform.ScanNow();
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
    auto first = std::make_unique<JackMidiReceiver>("sonvara-first");
    JackMidiReceiver second("sonvara-second");
    BackgroundWork work;
    SystemMidiPlatform platform(work);
    platform.ScanNow();
    const int firstId = ListedId(platform, *first);
    const int secondId = ListedId(platform, second);

    first.reset(); // the second port moves down in JACK's list
    auto port = platform.Open(secondId);
    ASSERT_NE(port, nullptr);
    port->SendShort(0x00403C90);
    EXPECT_EQ(second.Receive(1), Texts{"90 3C 40"});

    // Until the next look the gone port is still listed, and fails as it
    // comes up; after it, it is not there and keeps its id.
    auto gone = platform.Open(firstId);
    ASSERT_NE(gone, nullptr);
    EXPECT_FALSE(CameUp(*gone));
    platform.ScanNow();
    EXPECT_FALSE(platform.DevicePresent(firstId));
    EXPECT_EQ(platform.DeviceName(secondId), second.PortName());
    EXPECT_EQ(platform.Open(firstId), nullptr);
}

// The built-in synthesizer asked to play on JACK, as it does where no sound
// server runs: a key played on it is heard on its output ports. (How soon is
// measured by bench/synth_bench.)
TEST_F(JackTransport, TheBuiltinSynthPlaysAKeyOnItsOutputPorts) {
    JackListener listener("sonvara-ears");
    ASSERT_TRUE(listener.Running());
    BackgroundWork work;
    SystemMidiPlatform platform(work);
    platform.UseAudioDrivers({"jack"});
    auto synth = platform.Open(kDefaultDevice);
    ASSERT_NE(synth, nullptr);
    synth->SendLong(sysex::kGsReset); // held back until the soundfont is in
    ASSERT_TRUE(CameUp(*synth)) << "problem " << static_cast<int>(synth->Problem());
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
    JackMidiReceiver receiver("sonvara-probe");
    BackgroundWork work;
    SystemMidiPlatform platform(work);
    platform.ScanNow();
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
    JackMidiReceiver receiver("sonvara-probe");
    BackgroundWork work;
    SystemMidiPlatform platform(work);
    platform.ScanNow();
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
    JackMidiReceiver receiver("sonvara-probe");
    BackgroundWork work;
    SystemMidiPlatform platform(work);
    platform.ScanNow();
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

// What a port tells about its receiver, as it tells it.
class ConnectionLog {
  public:
    void Add(bool connected) {
        std::lock_guard lock(mutex_);
        told_.push_back(connected);
        signal_.notify_all();
    }
    bool WaitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        return signal_.wait_for(lock, 10s, [&] { return told_.size() >= count; });
    }
    std::vector<bool> Told() {
        std::lock_guard lock(mutex_);
        return told_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable signal_;
    std::vector<bool> told_;
};

// Kept last: it kills the suite's server and starts it again under the same
// name, which takes over the slot that the killed server left behind. The
// port notices, drops what is sent meanwhile, and is back by itself once the
// server and the receiver are.
TEST_F(JackTransport, APortFindsItsReceiverAgainWhenTheServerRestarts) {
    BackgroundWork work;
    auto receiver = std::make_unique<JackMidiReceiver>("sonvara-probe");
    SystemMidiPlatform platform(work);
    platform.ScanNow();
    CMidiOutDevice device{platform};
    ASSERT_TRUE(device.Open(ListedId(platform, *receiver)));
    ConnectionLog log;
    device.WhenConnectionChanges([&log](bool connected, int) { log.Add(connected); });
    device.NoteOn(0, 60, 100);
    EXPECT_EQ(receiver->Receive(1), Texts{"90 3C 64"});

    receiver.reset();
    server_->Kill();
    ASSERT_TRUE(log.WaitFor(1)) << "the server's death went unnoticed";
    for (int i = 0; i < 20; ++i) {
        device.NoteOn(0, 61, 100);
        device.LongMsg(sysex::kGsReset.data(), sysex::kGsReset.size());
    }
    server_ = std::make_unique<JackServer>();
    ASSERT_TRUE(server_->Running());
    receiver = std::make_unique<JackMidiReceiver>("sonvara-probe");
    ASSERT_TRUE(log.WaitFor(2)) << "the port did not come back";
    device.NoteOn(0, 62, 100);
    EXPECT_EQ(receiver->Receive(1), Texts{"90 3E 64"});
    EXPECT_EQ(receiver->Rest(), Texts{});
    EXPECT_EQ(log.Told(), (std::vector<bool>{false, true}));
}
Texts TextsOf(const std::vector<Arrival> &arrivals) {
    std::vector<std::string> texts;
    for (const Arrival &arrival : arrivals)
        texts.push_back(arrival.text);
    return texts;
}

// "92 3C 64" as MidiPort::SendShort takes it.
std::uint32_t Packed(const std::string &text) {
    std::uint32_t packed = 0;
    for (std::size_t at = 0, shift = 0; at < text.size(); at += 3, shift += 8)
        packed |= static_cast<std::uint32_t>(std::stoul(text.substr(at, 2), nullptr, 16)) << shift;
    return packed;
}

// The song's messages, the last of `arrivals`, each arrived at the frame its
// time gives, counted from the first.
void ExpectEachAtItsFrame(const std::vector<Arrival> &arrivals, const Schedule &song,
                          const JackMidiReceiver &receiver) {
    ASSERT_GE(arrivals.size(), song.messages.size());
    const std::size_t first = arrivals.size() - song.messages.size();
    const double rate = receiver.SampleRate();
    for (std::size_t i = 0; i < song.messages.size(); ++i) {
        const TimedMessage &message = song.messages[i];
        const Arrival &arrival = arrivals[first + i];
        const std::string sent = message.sysex < 0 ? HexText(ShortMessageBytes(message.shortMessage))
                                                   : HexText(song.sysex[message.sysex]);
        ASSERT_EQ(arrival.text, sent) << "message " << i;
        const double exact = double(message.nanoseconds - song.messages[0].nanoseconds) * rate / 1e9;
        const auto frame = static_cast<std::int32_t>(arrival.frame - arrivals[first].frame);
        EXPECT_LE(std::abs(frame - exact), 1.0)
            << "message " << i << " at frame " << frame << ", due at " << exact
            << "; cycles the server skipped: " << receiver.SkippedCycles();
    }
}

// A song of a few hundred messages across a change of tempo: each message
// reaches the receiver at the frame its time gives, from the first on.
TEST_F(JackTransport, ASongsMessagesEachArriveAtTheirFrame) {
    JackMidiReceiver receiver("sonvara-song-probe");
    BackgroundWork work;
    SystemMidiPlatform platform(work);
    platform.ScanNow();
    CMidiOutDevice device{platform};
    ASSERT_TRUE(device.Open(ListedId(platform, receiver)));
    const auto song = handmade::Song(150, 8); // 1.3 s across the change of tempo
    ASSERT_GT(song->messages.back().nanoseconds, handmade::TickTime(handmade::kTempoChangeTick));
    auto progress = std::make_shared<PlaybackProgress>();
    device.Play(song, 0, progress);

    const auto arrivals = receiver.ReceiveTimed(song->messages.size());
    ExpectEachAtItsFrame(arrivals, *song, receiver);
    for (int waited = 0; !progress->finished && waited < 100; ++waited)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(progress->finished);
    device.StopPlaying();
}

// After the set-up, a song plays as written: its program change, volume
// ramp and filter move each at their frame; with the edited values held they
// never arrive, and the set-up stays as it was sent.
TEST_F(JackTransport, ASongsOwnChangesArriveAtTheirFramesUnlessTheEditsHold) {
    // 96 ticks a quarter at 120 bpm; channel 1 plays from tick 0.
    const std::string smf = std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + "MTrk" +
                            std::string("\0\0\0\x30", 4) +
                            std::string("\x00\xC0\x05"           // the song's own set-up
                                        "\x00\x90\x3C\x64"       // the first note
                                        "\x30\xC0\x14"           // a new instrument
                                        "\x0C\xB0\x07\x64\x06\x07\x50\x06\x07\x3C\x06\x07\x28"
                                        "\x06\x63\x01\x00\x62\x20\x00\x06\x1E" // Cutoff -34
                                        "\x0C\x80\x3C\x00"
                                        "\x30\x90\x3E\x64\x30\x80\x3E\x00"
                                        "\x00\xFF\x2F\x00",
                                        48);
    const song::SmfReadResult read = song::ParseSmf(smf);
    ASSERT_TRUE(read.song) << read.message;
    const auto asWritten = std::make_shared<const Schedule>(song::BuildSchedule(*read.song));
    const auto held = std::make_shared<const Schedule>(
        song::BuildSchedule(*read.song, song::EditorSetUp::WholeSong));
    ASSERT_EQ(asWritten->messages.size(), 12u);
    ASSERT_EQ(held->messages.size(), 4u) << "the notes alone";

    JackMidiReceiver receiver("sonvara-song-probe");
    BackgroundWork work;
    SystemMidiPlatform platform(work);
    platform.ScanNow();
    CMidiOutDevice device{platform};
    ASSERT_TRUE(device.Open(ListedId(platform, receiver)));
    for (const auto &song : {asWritten, held}) {
        device.ProgramChange(0, 40); // the editor's set-up
        auto progress = std::make_shared<PlaybackProgress>();
        device.Play(song, 0, progress);
        const auto arrivals = receiver.ReceiveTimed(1 + song->messages.size());
        ASSERT_EQ(arrivals.size(), 1 + song->messages.size());
        EXPECT_EQ(arrivals[0].text, "C0 28");
        ExpectEachAtItsFrame(arrivals, *song, receiver);
        for (int waited = 0; !progress->finished && waited < 100; ++waited)
            std::this_thread::sleep_for(10ms);
        device.StopPlaying();
        receiver.Rest(); // what stopping sends
    }
}

// Playing begins with the window's set-up of all sixteen channels, every part
// setting included, as the transport sends it: all of it arrives before the
// song's first message, and the song is not held back by pauses that only a
// reset needs.
TEST_F(JackTransport, TheSetUpSentBeforePlayingArrivesBeforeTheSong) {
    RecordingMidiPlatform counting({"count"});
    CMidiOutDevice counter{counting};
    ASSERT_TRUE(counter.Open(0));
    for (int channel = 0; channel < kChannelCount; ++channel)
        TransmitChannel(counter, channel, DefaultChannelValues(channel), PartSettings::All);
    const std::vector<std::string> setUp = counting.MessageTexts();

    JackMidiReceiver receiver("sonvara-song-probe");
    BackgroundWork work;
    SystemMidiPlatform platform(work);
    platform.ScanNow();
    CMidiOutDevice device{platform};
    ASSERT_TRUE(device.Open(ListedId(platform, receiver)));
    for (int channel = 0; channel < kChannelCount; ++channel)
        TransmitChannel(device, channel, DefaultChannelValues(channel), PartSettings::All);
    const auto song = handmade::Song(20, 8);
    auto progress = std::make_shared<PlaybackProgress>();
    device.Play(song, 0, progress);

    const auto arrivals = receiver.ReceiveTimed(setUp.size() + song->messages.size());
    ASSERT_EQ(arrivals.size(), setUp.size() + song->messages.size());
    const auto texts = TextsOf(arrivals);
    EXPECT_EQ(Texts(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(setUp.size())), setUp);
    const Arrival &lastOfSetUp = arrivals[setUp.size() - 1];
    const Arrival &firstOfSong = arrivals[setUp.size()];
    const std::int64_t pauseFrames = std::int64_t{receiver.SampleRate()} * sysex::kPauseMs / 1000;
    EXPECT_LT(static_cast<std::int32_t>(firstOfSong.frame - lastOfSetUp.frame), pauseFrames);
    device.StopPlaying();
}

// Stopping mid-song ends the song's notes, then silences and resets every
// channel; the window's key, sent while it played, went out at once.
TEST_F(JackTransport, StoppingASongLeavesNoNoteSoundingAndTheWindowIsHeardMeanwhile) {
    JackMidiReceiver receiver("sonvara-song-probe");
    BackgroundWork work;
    SystemMidiPlatform platform(work);
    platform.ScanNow();
    CMidiOutDevice device{platform};
    ASSERT_TRUE(device.Open(ListedId(platform, receiver)));
    const auto song = handmade::Song(2000, 10); // far longer than the test
    auto progress = std::make_shared<PlaybackProgress>();
    device.Play(song, 0, progress);
    std::this_thread::sleep_for(400ms);
    device.NoteOn(5, 70, 100);
    std::this_thread::sleep_for(100ms);
    device.StopPlaying();
    std::vector<Arrival> arrivals;
    for (auto more = receiver.ReceiveTimed(1); !more.empty(); more = receiver.ReceiveTimed(1))
        arrivals.insert(arrivals.end(), more.begin(), more.end());
    const auto texts = TextsOf(arrivals);
    EXPECT_TRUE(progress->finished);

    std::vector<std::uint32_t> songTraffic;
    bool windowHeard = false;
    for (const std::string &text : texts) {
        if (text == "95 46 64")
            windowHeard = true;
        else if (text.rfind("F0", 0) != 0)
            songTraffic.push_back(Packed(text));
    }
    EXPECT_TRUE(windowHeard);
    EXPECT_TRUE(handmade::EveryNoteEnds(songTraffic));
    ASSERT_GE(texts.size(), 32u);
    EXPECT_EQ(Texts(texts.end() - 32, texts.end()), ControllersThatSilenceAndReset());
}
} // namespace
