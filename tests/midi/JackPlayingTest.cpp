// A song played on a JACK port of a private jackd: each message reaches the
// receiver at the frame its tempo-map time gives, counted from the first
// message, across the change of tempo; stopping mid-song leaves no note
// sounding, and what the window sends meanwhile goes out at once.

#include "midi/MidiOutDevice.h"
#include "midi/ports/BackgroundWork.h"
#include "midi/system/SystemMidiPlatform.h"
#include "tests/support/HandMadeSong.h"
#include "tests/support/JackMidiReceiver.h"
#include "tests/support/JackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {
using namespace std::chrono_literals;

// Members are built in declaration order, so work_ exists before platform_ takes it and platform_
// before device_ does; reordering them would hand over unconstructed objects.
class JackPlaying : public testing::Test {
  protected:
    // One jackd serves every test of the suite, and it is reset only after the last test has run.
    static void SetUpTestSuite() { server_ = std::make_unique<JackServer>(); }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override {
        // A server that did not come up makes the test skip rather than fail.
        if (!server_->Running())
            GTEST_SKIP() << "jackd with the dummy backend does not start here, or a server named "
                         << JackServer::FixedName() << " already runs";
        // The scan runs after receiver_ has made its port, so that port can be listed. Each device
        // whose name matches the port is opened.
        platform_.ScanNow();
        for (int id = 0; id < platform_.DeviceCount(); ++id)
            if (platform_.DeviceName(id) == receiver_.PortName())
                ASSERT_TRUE(device_.Open(id));
        // If no listed name matched, the device was never opened and the test stops here.
        ASSERT_TRUE(device_.IsOpen()) << receiver_.PortName() << " not listed";
    }
    // Everything that arrives until the receiver has heard nothing for a while.
    std::vector<Arrival> AllArrivals() {
        std::vector<Arrival> arrivals;
        for (;;) {
            // Asking for one message at a time means an empty answer marks the point where the
            // traffic has stopped.
            auto more = receiver_.ReceiveTimed(1);
            if (more.empty())
                return arrivals;
            arrivals.insert(arrivals.end(), more.begin(), more.end());
        }
    }

    static std::unique_ptr<JackServer> server_;
    JackMidiReceiver receiver_{"sonvara-song-probe"};
    BackgroundWork work_;
    SystemMidiPlatform platform_{work_};
    CMidiOutDevice device_{platform_};
};

std::unique_ptr<JackServer> JackPlaying::server_;

// Only the texts are kept, in arrival order, and the frames are dropped.
std::vector<std::string> Texts(const std::vector<Arrival> &arrivals) {
    std::vector<std::string> texts;
    for (const Arrival &arrival : arrivals)
        texts.push_back(arrival.text);
    return texts;
}

// "92 3C 64" as MidiPort::SendShort takes it.
std::uint32_t Packed(const std::string &text) {
    std::uint32_t packed = 0;
    // Each byte takes three characters, two hex digits and a space, and fills the next 8 bits from
    // the low end. "92 3C 64" gives 0x92 | 0x3C << 8 | 0x64 << 16 = 0x643C92.
    for (std::size_t at = 0, shift = 0; at < text.size(); at += 3, shift += 8)
        packed |= static_cast<std::uint32_t>(std::stoul(text.substr(at, 2), nullptr, 16)) << shift;
    return packed;
}

TEST_F(JackPlaying, EachMessageArrivesAtItsFrame) {
    const auto song = handmade::Song(150, 8); // 1.3 s across the change of tempo
    // The last message must fall after the tempo change, so the timing check covers both tempos.
    ASSERT_GT(song->messages.back().nanoseconds, handmade::TickTime(handmade::kTempoChangeTick));
    auto progress = std::make_shared<PlaybackProgress>();
    device_.Play(song, 0, progress);

    const auto arrivals = receiver_.ReceiveTimed(song->messages.size());
    ASSERT_EQ(arrivals.size(), song->messages.size());
    const double rate = receiver_.SampleRate();
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        const TimedMessage &message = song->messages[i];
        const std::string sent =
            message.sysex < 0 ? HexText(ShortMessageBytes(message.shortMessage))
                              : HexText(song->sysex[message.sysex]);
        ASSERT_EQ(arrivals[i].text, sent) << "message " << i;
        // The due frame is the time since the first message, scaled by the sample rate; 500 ms at
        // 48000 Hz gives 24000 frames. Frames are counted from the first arrival, so the start-up
        // latency cancels out.
        const double exact = double(message.nanoseconds - song->messages[0].nanoseconds) * rate / 1e9;
        const auto frame = static_cast<std::int32_t>(arrivals[i].frame - arrivals[0].frame);
        EXPECT_LE(std::abs(frame - exact), 1.0)
            << "message " << i << " at frame " << frame << ", due at " << exact
            << "; cycles the server skipped: " << receiver_.SkippedCycles();
    }
    // The playback thread gets up to 100 × 10 ms = 1 s to mark the progress finished.
    for (int waited = 0; !progress->finished && waited < 100; ++waited)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(progress->finished);
    device_.StopPlaying();
}

TEST_F(JackPlaying, StoppingMidSongLeavesNoNoteSoundingAndTheWindowIsHeardMeanwhile) {
    const auto song = handmade::Song(2000, 10); // far longer than the test
    auto progress = std::make_shared<PlaybackProgress>();
    device_.Play(song, 0, progress);
    // The first sleep puts the song mid-play before the window's note is sent. The second gives
    // that note time to go out before stopping.
    std::this_thread::sleep_for(400ms);
    // This call is expected to arrive as "95 46 64": channel 5 in the status nibble, 70 = 0x46,
    // 100 = 0x64.
    device_.NoteOn(5, 70, 100);
    std::this_thread::sleep_for(100ms);
    device_.StopPlaying();
    const auto texts = Texts(AllArrivals());
    EXPECT_TRUE(progress->finished);

    std::vector<std::uint32_t> songTraffic;
    bool windowHeard = false;
    for (const std::string &text : texts) {
        // The window's note is set apart and system exclusive texts, which begin with F0, are
        // skipped. Everything else is packed for EveryNoteEnds.
        if (text == "95 46 64")
            windowHeard = true;
        else if (text.rfind("F0", 0) != 0)
            songTraffic.push_back(Packed(text));
    }
    EXPECT_TRUE(windowHeard);
    EXPECT_TRUE(handmade::EveryNoteEnds(songTraffic));
    // Taking the last 32 texts needs at least 32 arrivals.
    ASSERT_GE(texts.size(), 32u);
    std::vector<std::string> silenced;
    // The tail must be, for channels 0 to F in turn, controller 78 then 79, each with value 00.
    for (char channel : std::string("0123456789ABCDEF")) {
        silenced.push_back(std::string("B") + channel + " 78 00");
        silenced.push_back(std::string("B") + channel + " 79 00");
    }
    EXPECT_EQ(std::vector<std::string>(texts.end() - 32, texts.end()), silenced);
}
} // namespace
