/*
 * Tests a synthesizer that renders offline, with no audio driver. Each test starts one, sends it
 * messages, renders stereo frames and compares their root mean square loudness with an audible and
 * a silent bound. The tests cover notes that sound and end, songs played from a schedule with a
 * key's onset measured to the frame, a GS reset that brings back a muted channel, which system
 * exclusive messages are handled, and which problem is reported when playing cannot start.
 * Rendering is what moves the synth's time forward, so the order of sends and renders decides when
 * each message takes effect.
 */
#include "synth/BuiltinSynth.h"
#include "midi/SystemMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {
constexpr int kNote = 60;
constexpr int kOrgan = 19; // sustains for as long as the key is down
constexpr double kAudible = 1e-3;
constexpr double kSilent = 1e-5;
// Longer than the organ's release and the reverb's tail.
constexpr double kReleaseSeconds = 3.0;

// Packs a short message with the status in the lowest byte and each data byte above it: status
// 0x90, note 60 and velocity 100 give 0x643C90.
void Send(BuiltinSynth &synth, int status, int data1, int data2 = 0) {
    synth.SendShort(static_cast<std::uint32_t>(status | data1 << 8 | data2 << 16));
}

class OfflineSynth : public testing::Test {
  protected:
    void SetUp() override {
        // An assertion in SetUp stops the test body from running, so no test touches a null synth.
        synth = BuiltinSynth::StartOffline();
        ASSERT_NE(synth, nullptr) << "no General MIDI soundfont in /usr/share/sounds/sf2";
        // An empty driver name shows the synth is offline and its frames come back only through
        // Render.
        ASSERT_TRUE(synth->AudioDriver().empty());
    }

    void Send(int status, int data1, int data2 = 0) { ::Send(*synth, status, data1, data2); }
    void StrikeOrgan(int channel) {
        Send(0xC0 | channel, kOrgan);
        Send(0x90 | channel, kNote, 100);
    }
    double Rms(double seconds) {
        // Seconds are turned into a whole number of frames. An empty rendering counts as silence,
        // so the division never divides by zero.
        const auto samples = synth->Render(static_cast<int>(seconds * BuiltinSynth::kSampleRate));
        double sum = 0;
        for (float sample : samples)
            sum += double(sample) * sample;
        return samples.empty() ? 0.0 : std::sqrt(sum / samples.size());
    }
    // How loud the synth still is once everything released has had time to fade.
    double RmsAfterRelease() {
        // This rendering only lets released voices and the reverb fade, and its loudness is thrown
        // away. Only the 0.1 s after it is measured.
        Rms(kReleaseSeconds);
        return Rms(0.1);
    }

    std::unique_ptr<BuiltinSynth> synth;
};

TEST_F(OfflineSynth, ANoteMakesSoundAndAHeldNoteKeepsSounding) {
    EXPECT_LT(Rms(0.1), kSilent);
    StrikeOrgan(0);
    EXPECT_GT(Rms(0.2), kAudible);
    // Three seconds later the held key must still sound, which shows the organ sustains and does
    // not die away by itself.
    EXPECT_GT(RmsAfterRelease(), kAudible);
}

struct Ending {
    std::string name;
    std::function<void(BuiltinSynth &)> end;
};

std::ostream &operator<<(std::ostream &out, const Ending &ending) {
    return out << ending.name;
}

class NoteEnding : public OfflineSynth, public testing::WithParamInterface<Ending> {};

TEST_P(NoteEnding, LetsTheSynthFallSilent) {
    // Notes are struck on channels 0 and 5, so each ending must reach both channels before the
    // synth can fall silent.
    StrikeOrgan(0);
    StrikeOrgan(5);
    ASSERT_GT(Rms(0.2), kAudible);
    GetParam().end(*synth);
    EXPECT_LT(RmsAfterRelease(), kSilent);
}

INSTANTIATE_TEST_SUITE_P(Endings, NoteEnding,
                         testing::Values(Ending{"NoteOnWithVelocityZero",
                                                [](BuiltinSynth &synth) {
                                                    Send(synth, 0x90, kNote, 0);
                                                    Send(synth, 0x95, kNote, 0);
                                                }},
                                         Ending{"NoteOff",
                                                [](BuiltinSynth &synth) {
                                                    Send(synth, 0x80, kNote, 64);
                                                    Send(synth, 0x85, kNote, 64);
                                                }},
                                         Ending{"Reset",
                                                [](BuiltinSynth &synth) { synth.Reset(); }}),
                         [](const auto &info) { return info.param.name; });

// A song's notes: the organ on channel 0 from the first moment, then the
// key at the given time, held until well after the rendering.
std::shared_ptr<Schedule> OrganAt(std::int64_t nanoseconds) {
    // Each entry is a time in nanoseconds and a packed message. The note-off comes 10 s after the
    // key, and the song's length ends at that note-off, so the song has not finished when a test
    // stops it.
    auto song = std::make_shared<Schedule>();
    song->messages = {{0, static_cast<std::uint32_t>(0xC0 | kOrgan << 8), -1},
                      {nanoseconds, static_cast<std::uint32_t>(0x90 | kNote << 8 | 100 << 16), -1},
                      {nanoseconds + 10'000'000'000, static_cast<std::uint32_t>(0x80 | kNote << 8), -1}};
    song->lengthNanoseconds = song->messages.back().nanoseconds;
    return song;
}

struct OnsetCase {
    const char *name;
    std::int64_t keyAt; // in the song
    std::int64_t from;  // where playing starts
    int period;         // the frames a rendering asks for at a time
};

class SongOnset : public OfflineSynth, public testing::WithParamInterface<OnsetCase> {
  protected:
    // Plays the song and renders past its key: the first audible frame,
    // counted from the start of playing.
    double Onset(std::int64_t keyAt, std::int64_t from, int period) {
        auto progress = std::make_shared<PlaybackProgress>();
        synth->Play(OrganAt(keyAt), from, progress);
        // The number of frames from the start of playing to the key. For example, starting at
        // 1'999'999'999 with the key at 2'345'678'901 gives 345'678'902 ns of song before the key.
        const double due = double(keyAt - from) * BuiltinSynth::kSampleRate / 1e9;
        std::vector<float> samples;
        // Renders in chunks of the given period until 4096 frames past the key have been covered;
        // the last chunk may go further.
        while (samples.size() / 2 < static_cast<std::size_t>(due) + 4096) {
            const auto more = synth->Render(period);
            samples.insert(samples.end(), more.begin(), more.end());
        }
        EXPECT_FALSE(progress->finished);
        synth->StopPlaying();
        EXPECT_TRUE(progress->finished);
        // Lets the stopped note fade, so the next Onset call on the same synth starts from
        // silence.
        RmsAfterRelease();
        std::size_t onset = 0;
        // The first frame where either channel reaches the silent bound. When no frame does, the
        // result is the number of frames rendered.
        while (onset < samples.size() / 2 && std::abs(samples[2 * onset]) < kSilent &&
               std::abs(samples[2 * onset + 1]) < kSilent)
            ++onset;
        return double(onset);
    }
};

// FluidSynth starts a voice only at its blocks of 64 frames: the key must
// sound from the block nearest its frame, whatever the period, as late after
// it as a key at the very start sounds after the start.
TEST_P(SongOnset, AKeySoundsFromTheBlockNearestItsFrame) {
    const OnsetCase &test = GetParam();
    // Sets the baseline: how long a key at the very start takes to be heard on this synth.
    const double latency = Onset(0, 0, 1024);
    const double due = double(test.keyAt - test.from) * BuiltinSynth::kSampleRate / 1e9;
    const double onset = Onset(test.keyAt, test.from, test.period);
    // The allowed error is 32 frames, half of a 64-frame block, plus one frame for rounding the
    // due frame.
    EXPECT_LE(std::abs(onset - latency - due), 32.0 + 1.0)
        << "heard at " << onset << ", due at " << due << " and " << latency << " frames to sound";
}

INSTANTIATE_TEST_SUITE_P(
    Times, SongOnset,
    testing::Values(OnsetCase{"MidBlock", 123'456'789, 0, 1024},
                    OnsetCase{"OddPeriods", 987'654'321, 0, 100},
                    OnsetCase{"AfterTheTempoChange", 1'000'000'000 + 3 * 616'650'000 / 7, 0, 256},
                    OnsetCase{"FromMidSong", 2'345'678'901, 1'999'999'999, 512}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(OfflineSynth, StoppingASongEndsItsHeldNote) {
    auto progress = std::make_shared<PlaybackProgress>();
    synth->Play(OrganAt(0), 0, progress);
    ASSERT_GT(Rms(0.3), kAudible);
    synth->StopPlaying();
    EXPECT_LT(RmsAfterRelease(), kSilent);
    EXPECT_TRUE(progress->finished);
}

TEST_F(OfflineSynth, GsResetBringsAMutedChannelBack) {
    // Controller 7 set to 0 mutes channel 0, so the organ must stay below the silent bound.
    Send(0xB0, 7, 0);
    StrikeOrgan(0);
    EXPECT_LT(Rms(0.2), kSilent);
    // The key is let go and allowed to fade, so any sound measured after the reset can only come
    // from the new note.
    Send(0x90, kNote, 0);
    RmsAfterRelease();

    synth->SendLong(sysex::kGsReset);
    StrikeOrgan(0);
    EXPECT_GT(Rms(0.2), kAudible);
}

struct SysExCase {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool handled;
};

std::ostream &operator<<(std::ostream &out, const SysExCase &c) {
    return out << c.name;
}

// Copies the fixed mode message into a vector so it can sit in a SysExCase.
std::vector<std::uint8_t> ModeMessage(int tag) {
    const auto message = sysex::Sc88ModeMessage(tag);
    return {message.begin(), message.end()};
}

class SysExTable : public OfflineSynth, public testing::WithParamInterface<SysExCase> {};

TEST_P(SysExTable, HandlesOnlyCompleteMessagesItKnows) {
    // Only the four complete messages the synth knows count as handled. Truncated input, a byte
    // with its high bit set inside the body, an empty body and no bytes at all are refused.
    EXPECT_EQ(synth->HandleSysEx(GetParam().bytes), GetParam().handled);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, SysExTable,
    testing::Values(
        SysExCase{"GsReset", {sysex::kGsReset.begin(), sysex::kGsReset.end()}, true},
        SysExCase{"GmSystemOn", {sysex::kGmSystemOn.begin(), sysex::kGmSystemOn.end()}, true},
        SysExCase{"Sc88Mode1", ModeMessage(0), true}, SysExCase{"Sc88Mode2", ModeMessage(1), true},
        SysExCase{"GsResetWithoutEnd", {sysex::kGsReset.begin(), sysex::kGsReset.end() - 1}, false},
        SysExCase{"StatusByteInside", {0xF0, 0x41, 0x10, 0x42, 0x90, 0xF7}, false},
        SysExCase{"NoBody", {0xF0, 0xF7}, false}, SysExCase{"Nothing", {}, false}),
    [](const auto &info) { return info.param.name; });

// Without an audio output there is nothing to lose and nothing to win back.
TEST_F(OfflineSynth, IsAlwaysAliveAndRecoveredAtOnce) {
    // Recover must succeed, and the synth must still be alive afterwards.
    EXPECT_TRUE(synth->Alive());
    EXPECT_TRUE(synth->Recover());
    EXPECT_TRUE(synth->Alive());
}

// Starting to play says why it did not: the window names the cause.
class StartProblem : public testing::Test {
  protected:
    static constexpr const char *kSmallBase = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    void SetUp() override {
        // Skips the test when that soundfont is missing, instead of letting it fail.
        if (!std::filesystem::exists(kSmallBase))
            GTEST_SKIP() << "timgm6mb-soundfont is not installed";
        options.baseSoundFonts = {kSmallBase};
    }

    SynthOptions options;
    // Starts at InternalError so a test can tell that StartPlaying wrote the value.
    // NoneWhenCalledOff only passes if it was overwritten.
    PortProblem problem = PortProblem::InternalError;
};

TEST_F(StartProblem, NoAudioOutputThatStarts) {
    options.audioDrivers = {"no-such-driver"};
    EXPECT_EQ(BuiltinSynth::StartPlaying(options, &problem), nullptr);
    EXPECT_EQ(problem, PortProblem::NoAudioOutput);
}

TEST_F(StartProblem, NoSoundFontThatLoads) {
    options.soundFont = "/nonexistent/user.sf2";
    // Every soundfont fails and the driver is bad as well. The expected problem is the soundfont,
    // not the audio output.
    options.baseSoundFonts = {"/nonexistent/base.sf2", "/dev/null"};
    options.audioDrivers = {"no-such-driver"};
    // Captures and throws away the error output of the failed loads.
    testing::internal::CaptureStderr();
    EXPECT_EQ(BuiltinSynth::StartPlaying(options, &problem), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(problem, PortProblem::NoSoundFont);
}

TEST_F(StartProblem, NoneWhenCalledOff) {
    // The call is cancelled before it begins. It returns null with no problem, so being called off
    // is not reported as a failure.
    const std::atomic<bool> cancelled{true};
    options.cancelled = &cancelled;
    options.audioDrivers = {"no-such-driver"};
    EXPECT_EQ(BuiltinSynth::StartPlaying(options, &problem), nullptr);
    EXPECT_EQ(problem, PortProblem::None);
}
} // namespace
