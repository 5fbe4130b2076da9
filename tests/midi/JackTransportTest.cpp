// The real transport: a private jackd with the dummy backend, a JACK MIDI
// input made by the test, and the program's output device sending to it.

#include "JackListener.h"
#include "JackServer.h"
#include "MidiOutDevice.h"
#include "RecordingMidiPlatform.h"
#include "SystemMessages.h"
#include "SystemMidiPlatform.h"

#include <RtMidi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {
using namespace std::chrono_literals;
using Texts = std::vector<std::string>;
constexpr auto kArrivalTimeout = 3s;
// Long enough for several JACK cycles, so a message that was going to come
// would have come.
constexpr auto kQuietPeriod = 300ms;

// A JACK MIDI input port that keeps everything it receives, SysEx included.
class Receiver {
  public:
    explicit Receiver(const std::string &client) : in_(RtMidi::UNIX_JACK, client), client_(client) {
        in_.ignoreTypes(false, true, true);
        in_.openVirtualPort(kPort);
    }
    std::string PortName() const { return client_ + ":" + kPort; }

    // The next count messages, or fewer when they do not come in time.
    Texts Receive(std::size_t count) {
        Texts texts;
        const auto deadline = std::chrono::steady_clock::now() + kArrivalTimeout;
        while (texts.size() < count && std::chrono::steady_clock::now() < deadline)
            if (!Take(texts))
                std::this_thread::sleep_for(5ms);
        return texts;
    }
    // Whatever else arrives within the quiet period.
    Texts Rest() {
        Texts texts;
        std::this_thread::sleep_for(kQuietPeriod);
        while (Take(texts)) {
        }
        return texts;
    }

  private:
    static constexpr const char *kPort = "in";
    bool Take(Texts &texts) {
        std::vector<unsigned char> message;
        in_.getMessage(&message);
        if (message.empty())
            return false;
        texts.push_back(HexText({message.begin(), message.end()}));
        return true;
    }

    RtMidiIn in_;
    std::string client_;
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
            GTEST_SKIP() << "jackd with the dummy backend does not start here";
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

    device.Channel = 9;
    device.NoteOn(60, 100);
    device.ControlChange(midi::kCcVolume, 100);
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

    device.Channel = 2;
    device.NoteOn(60, 100);
    device.NoteOn(64, 100);
    device.NoteOff(64);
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
    device.NoteOn(61, 1);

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

bool CameUp(MidiPort &port) {
    std::promise<bool> settled;
    port.WhenSettled([&settled](bool opened) { settled.set_value(opened); });
    return settled.get_future().get();
}

// Without a sound server or card, as on CI, JACK is the audio output that the
// built-in synthesizer finds. A key played on it is heard on its output
// ports. (How soon is measured by bench/synth_bench.)
TEST_F(JackTransport, TheBuiltinSynthPlaysAKeyOnItsOutputPorts) {
    JackListener listener("sonvara-ears");
    ASSERT_TRUE(listener.Running());
    SystemMidiPlatform platform;
    auto synth = platform.Open(kDefaultDevice);
    ASSERT_NE(synth, nullptr);
    synth->SendLong(sysex::kGsReset); // held back until the soundfont is in
    ASSERT_TRUE(CameUp(*synth));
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
} // namespace
