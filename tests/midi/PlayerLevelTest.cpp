// The built-in synthesizer at a player's level: how loud a forte note comes
// out, that sixteen parts at full volume never clip, that a resonance peak
// leaves the part as loud as it was, and how far each part parameter reaches
// at the ends of its GS range on every program.

#include "OfflineRendering.h"
#include "SoundMeasures.h"

#include "midi/SystemMessages.h"
#include "synth/GsPartLayer.h"
#include "synth/OutputLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {
using namespace offline;

constexpr int kPrograms = 128;
constexpr int kForte = 127;
constexpr int kGsTop = 0x72;
constexpr int kGsBottom = 0x0E;
constexpr int kSawLead = 80;
constexpr std::size_t kWindow = 882; // 20 ms

double Decibels(double amplitude) {
    return amplitude > 0 ? 20.0 * std::log10(amplitude) : -200.0;
}

double Peak(const std::vector<float> &samples) {
    double peak = 0;
    for (float sample : samples)
        peak = std::max(peak, double(std::fabs(sample)));
    return peak;
}

// One synthesizer for a whole suite: loading the soundfont is the slow part.
// Dry unless a suite asks for the effects: the reverb's modulated delay lines
// make two renderings of the same note differ.
template <bool kEffects> class OneSynth : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        SynthOptions options;
        options.effects = kEffects;
        synth_ = BuiltinSynth::StartOffline(kRate, options).release();
    }
    static void TearDownTestSuite() {
        delete synth_;
        synth_ = nullptr;
    }
    void SetUp() override {
        if (!synth_)
            GTEST_SKIP() << "no soundfont";
    }

    // Every part as the module starts, and the last sound gone.
    static void Silence() {
        for (int channel = 0; channel < 16; ++channel)
            Send(*synth_, 0xB0 | channel, 120, 0);
        synth_->HandleSysEx(sysex::kGsReset);
        Render(*synth_, 0.05);
    }

    static BuiltinSynth *synth_;
};
template <bool kEffects> BuiltinSynth *OneSynth<kEffects>::synth_ = nullptr;

struct Note {
    int program = 0;
    int key = 60;
    double held = 1.0;
    double released = 1.5;
    int nrpn = -1; // a part parameter's LSB, sent before the note
    int value = 64;
};

class DrySynth : public OneSynth<false> {
  protected:
    // One key of one program on channel 1, dry, at the module's default
    // volume and velocity 127; interleaved stereo.
    static std::vector<float> Play(const Note &note) {
        Silence();
        SendAll(*synth_, {{0xB0, 91, 0}, {0xB0, 93, 0}, {0xC0, note.program, 0}});
        if (note.nrpn >= 0)
            SendNrpn(*synth_, 0, note.nrpn, note.value);
        Send(*synth_, 0x90, note.key, kForte);
        auto stereo = Render(*synth_, note.held);
        Send(*synth_, 0x80, note.key, 0);
        Append(stereo, Render(*synth_, note.released));
        return stereo;
    }
};
} // namespace

namespace {
struct LevelCase {
    const char *name;
    int program;
};

class ForteNote : public DrySynth, public testing::WithParamInterface<LevelCase> {};

// A typical tone at forte peaks near -12 dBFS: loud enough to play along,
// with room for a chord and for a second part.
TEST_P(ForteNote, PeaksNearMinusTwelveDecibels) {
    Note note{GetParam().program};
    note.released = 0.2;
    const double peak = Decibels(Peak(Play(note)));
    RecordProperty("peak_dBFS", std::to_string(peak));
    EXPECT_GT(peak, -18.0);
    EXPECT_LT(peak, -7.0);
}

INSTANTIATE_TEST_SUITE_P(Tones, ForteNote,
                         testing::Values(LevelCase{"Piano1", 0}, LevelCase{"Organ1", 16},
                                         LevelCase{"NylonGuitar", 24}, LevelCase{"Strings", 48},
                                         LevelCase{"Trumpet", 56}, LevelCase{"SawLead", kSawLead}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DrySynth, TheMedianForteNoteOfAllProgramsPeaksAtMinusTwelveDecibels) {
    std::vector<double> peaks;
    for (int program = 0; program < kPrograms; ++program) {
        Note note{program};
        note.released = 0.2;
        peaks.push_back(Decibels(Peak(Play(note))));
    }
    std::nth_element(peaks.begin(), peaks.begin() + kPrograms / 2, peaks.end());
    const double median = peaks[kPrograms / 2];
    RecordProperty("median_dBFS", std::to_string(median));
    EXPECT_NEAR(median, -12.0, 1.0);
}

// The resonance raises a peak at the cutoff and leaves the rest of the
// sound where it was: FluidSynth's own filter would turn the whole part down
// by half the peak's height.
TEST_F(DrySynth, AResonancePeakKeepsThePartsLevel) {
    Note plain{kSawLead};
    plain.held = 1.5;
    Note resonant = plain;
    resonant.nrpn = kResonance;
    resonant.value = kGsTop;
    const auto neutral = sound::Mono(Play(plain)), raised = sound::Mono(Play(resonant));
    const std::size_t from = neutral.size() / 4;
    const auto before = sound::ThirdOctaveBands(neutral, from, kRate);
    const auto after = sound::ThirdOctaveBands(raised, from, kRate);
    double peakGain = -100, fundamentalBefore = 0, fundamentalAfter = 0;
    for (std::size_t band = 0; band < before.size(); ++band) {
        peakGain = std::max(peakGain, 10 * std::log10(after[band] / before[band]));
        if (band >= 3 && band <= 6) { // 200 to 400 Hz, around middle C
            fundamentalBefore += before[band];
            fundamentalAfter += after[band];
        }
    }
    RecordProperty("peak_gain_dB", std::to_string(peakGain));
    EXPECT_GT(peakGain, 12.0);
    EXPECT_NEAR(10 * std::log10(fundamentalAfter / fundamentalBefore), 0.0, 1.0);
    const double levelChange = Decibels(sound::Rms(raised, from)) - Decibels(sound::Rms(neutral, from));
    EXPECT_GT(levelChange, -1.0);
    EXPECT_LT(levelChange, 4.0);
}
} // namespace

namespace {
class LoudSynth : public OneSynth<true> {
  protected:
    // Sixteen parts at full volume, each a chord of three keys at velocity
    // 127, with the module's reverb and chorus.
    static std::vector<float> PlayAllParts(int firstProgram, int programStep, int resonance = 64) {
        Silence();
        for (int channel = 0; channel < 16; ++channel) {
            const int status = 0xB0 | channel;
            SendAll(*synth_, {{status, 7, 127}, {status, 11, 127}, {status, 91, 127},
                              {status, 93, 127},
                              {0xC0 | channel, (firstProgram + channel * programStep) % kPrograms, 0}});
            SendNrpn(*synth_, channel, kResonance, resonance);
        }
        for (int channel = 0; channel < 16; ++channel)
            for (int key : {48, 52, 55})
                Send(*synth_, 0x90 | channel, key, kForte);
        auto stereo = Render(*synth_, 1.0);
        for (int channel = 0; channel < 16; ++channel)
            Send(*synth_, 0xB0 | channel, 123, 0);
        Append(stereo, Render(*synth_, 0.5));
        return stereo;
    }
};

TEST_F(LoudSynth, SixteenPartsAtFullVolumeNeverClipWhateverTheyPlay) {
    for (int firstProgram = 0; firstProgram < kPrograms; firstProgram += 16) {
        const double peak = Peak(PlayAllParts(firstProgram, 1));
        EXPECT_LE(peak, OutputLimiter::kCeiling) << "programs from " << firstProgram + 1;
    }
    // The loudest case: one bright tone on every part, its resonance raised.
    const double peak = Peak(PlayAllParts(kSawLead, 0, kGsTop));
    EXPECT_LE(peak, OutputLimiter::kCeiling);
    EXPECT_GT(peak, OutputLimiter::kCeiling * 0.7) << "the limiter had nothing to do";
}
} // namespace

namespace {
// A change this far under the louder of two renderings is not heard.
constexpr double kAudibleDecibels = -30.0;
// Quieter than this under the note's loudest moment, neither is heard.
constexpr double kHeardBelowPeak = 1e-3; // 60 dB

double LoudestWindow(const std::vector<double> &samples) {
    double loudest = 0;
    for (std::size_t from = 0; from + kWindow <= samples.size(); from += kWindow)
        loudest = std::max(loudest, sound::Rms(samples, from, from + kWindow));
    return loudest;
}

// How loud the change is, window by window, against the louder of the two
// renderings there, at its largest: an envelope change shows at the onset or
// in the tail, a filter change all along.
double ChangeDecibels(const std::vector<double> &neutral, const std::vector<double> &changed) {
    const double peak = std::max(LoudestWindow(neutral), LoudestWindow(changed));
    double largest = 0;
    for (std::size_t from = 0; from + kWindow <= neutral.size(); from += kWindow) {
        const double level = std::max(sound::Rms(neutral, from, from + kWindow),
                                      sound::Rms(changed, from, from + kWindow));
        if (level < peak * kHeardBelowPeak)
            continue;
        double difference = 0;
        for (std::size_t i = from; i < from + kWindow; ++i)
            difference += (changed[i] - neutral[i]) * (changed[i] - neutral[i]);
        largest = std::max(largest, std::sqrt(difference / double(kWindow)) / level);
    }
    return Decibels(largest);
}

// What the soundfont itself gives a tone at a key, read from the voices that
// plain FluidSynth starts for it: the reasons a parameter may have nothing to
// change.
struct Tone {
    bool sounds = false;
    float slowestAttack = -12000;  // timecents
    float longestHold = -12000;    // timecents
    float slowestDecay = -12000;   // timecents
    float fastestRelease = 8000;   // timecents
    float longestVibratoDelay = -12000; // timecents
    float slowestVibrato = 1500;        // absolute cents
    float lowestSustain = 1440;    // centibels under the peak; 0 holds the full level
    float highestCutoff = 0;       // absolute cents
    float highestResonance = 0;    // centibels
};

class SoundFontTones {
  public:
    explicit SoundFontTones(const std::vector<std::string> &layers)
        : settings_(new_fluid_settings()), synth_(new_fluid_synth(settings_)) {
        for (const std::string &layer : layers)
            fluid_synth_sfload(synth_, layer.c_str(), 1);
    }
    ~SoundFontTones() {
        delete_fluid_synth(synth_);
        delete_fluid_settings(settings_);
    }
    Tone At(int program, int key) {
        fluid_synth_program_change(synth_, 0, program);
        fluid_synth_noteon(synth_, 0, key, kForte);
        std::array<fluid_voice_t *, 17> voices{};
        fluid_synth_get_voicelist(synth_, voices.data(), 16, -1);
        Tone tone;
        for (fluid_voice_t *voice : voices) {
            if (!voice)
                break;
            tone.sounds = true;
            const auto value = [voice](fluid_gen_type generator) {
                return fluid_voice_gen_get(voice, generator);
            };
            tone.slowestAttack = std::max(tone.slowestAttack, value(GEN_VOLENVATTACK));
            tone.longestHold = std::max(tone.longestHold, value(GEN_VOLENVHOLD));
            tone.slowestDecay = std::max(tone.slowestDecay, value(GEN_VOLENVDECAY));
            tone.fastestRelease = std::min(tone.fastestRelease, value(GEN_VOLENVRELEASE));
            tone.longestVibratoDelay = std::max(tone.longestVibratoDelay, value(GEN_VIBLFODELAY));
            tone.slowestVibrato = std::min(tone.slowestVibrato, value(GEN_VIBLFOFREQ));
            tone.lowestSustain = std::min(tone.lowestSustain, value(GEN_VOLENVSUSTAIN));
            tone.highestCutoff = std::max(tone.highestCutoff, value(GEN_FILTERFC));
            tone.highestResonance = std::max(tone.highestResonance, value(GEN_FILTERQ));
        }
        fluid_synth_all_sounds_off(synth_, 0);
        std::array<float, 128> scratch{};
        fluid_synth_write_float(synth_, 64, scratch.data(), 0, 1, scratch.data() + 64, 0, 1);
        return tone;
    }

  private:
    fluid_settings_t *settings_;
    fluid_synth_t *synth_;
};

// The reasons, each a fact of the tone or of its neutral rendering.
constexpr float kTenMilliseconds = -3986; // timecents
constexpr double kHeldSeconds = 1.0;
constexpr double kHeldForDecay = 4.0;

float Timecents(double seconds) {
    return float(1200.0 * std::log2(seconds));
}

// An attack of 10 ms or less is heard as instant, and stays instant shorter.
bool InstantAttack(const Tone &tone, const std::vector<double> &) {
    return tone.slowestAttack <= kTenMilliseconds;
}
// The envelope holds the full level while the key is down, or falls to
// within 3 dB of it at once: nothing, or next to nothing, decays.
bool NothingDecays(const Tone &tone, const std::vector<double> &) {
    return tone.lowestSustain <= 0 || (tone.slowestDecay <= kTenMilliseconds && tone.lowestSustain <= 30);
}
// The tone holds its peak for longer than the key is held.
bool HoldsPastTheNote(const Tone &tone, const std::vector<double> &neutral) {
    return NothingDecays(tone, neutral) || tone.longestHold >= Timecents(kHeldForDecay);
}
// A low-pass filter at 7.5 kHz or above: the tone holds little above it, so
// there is nothing to open, and a peak there stands over nothing.
bool OpenFilter(const Tone &tone, const std::vector<double> &) {
    return tone.highestCutoff >= 11800;
}
// No resonance of its own, or 1 dB over an open filter: nothing to lower.
bool NoResonance(const Tone &tone, const std::vector<double> &neutral) {
    return tone.highestResonance <= 0 || (tone.highestResonance <= 10 && OpenFilter(tone, neutral));
}
// The sample has died out before the key is released (a drum, a one-shot
// effect): there is no sound left to release.
bool DiedBeforeRelease(const Tone &, const std::vector<double> &neutral) {
    const auto noteOff = static_cast<std::size_t>(kRate * kHeldSeconds);
    const double atRelease = sound::Rms(neutral, noteOff - kWindow, noteOff);
    return atRelease < LoudestWindow(neutral) * kHeardBelowPeak;
}
// As above, or a release of 10 ms or less, which stays instant shorter.
bool InstantRelease(const Tone &tone, const std::vector<double> &neutral) {
    return DiedBeforeRelease(tone, neutral) || tone.fastestRelease <= kTenMilliseconds;
}
// The tone's own vibrato starts after the key is released, or swings
// slower than once in ten seconds (8.176 Hz, 0 cents, is FluidSynth's base).
bool StillVibrato(const Tone &tone, const std::vector<double> &) {
    return tone.longestVibratoDelay >= Timecents(kHeldSeconds) ||
           tone.slowestVibrato <= float(1200.0 * std::log2(0.1 / 8.176));
}
bool Never(const Tone &, const std::vector<double> &) {
    return false;
}

struct ReachCase {
    const char *name;
    int lsb;
    int value;
    bool (*exempt)(const Tone &, const std::vector<double> &);
    bool asserted; // false: counted and reported only
    double held = kHeldSeconds;
};

std::ostream &operator<<(std::ostream &out, const ReachCase &c) {
    return out << c.name;
}

// The vibrato's rate and delay act on a vibrato that the depth or the
// modulation wheel brings in, which most tones lack: they are reported only.
const ReachCase kReachCases[] = {
    {"RateDown", kVibratoRate, kGsBottom, Never, false},
    {"RateUp", kVibratoRate, kGsTop, Never, false},
    {"DepthDown", kVibratoDepth, kGsBottom, Never, false},
    {"DepthUp", kVibratoDepth, kGsTop, StillVibrato, true},
    {"DelayDown", kVibratoDelay, kGsBottom, Never, false},
    {"DelayUp", kVibratoDelay, kGsTop, Never, false},
    {"CutoffDown", kCutoff, kGsBottom, Never, true},
    {"CutoffUp", kCutoff, kGsTop, OpenFilter, true},
    {"ResonanceDown", kResonance, kGsBottom, NoResonance, true},
    {"ResonanceUp", kResonance, kGsTop, OpenFilter, true},
    {"AttackDown", kAttack, kGsBottom, InstantAttack, true},
    {"AttackUp", kAttack, kGsTop, Never, true},
    // Some tones hold their peak for seconds before they decay.
    {"DecayDown", kDecay, kGsBottom, NothingDecays, true, kHeldForDecay},
    {"DecayUp", kDecay, kGsTop, HoldsPastTheNote, true, kHeldForDecay},
    {"ReleaseDown", kRelease, kGsBottom, InstantRelease, true},
    {"ReleaseUp", kRelease, kGsTop, DiedBeforeRelease, true},
};

class ParameterReach : public DrySynth, public testing::WithParamInterface<ReachCase> {};

// Over the 128 programs at middle C (or an octave down where a tone has no
// sample there): where the parameter at -50 or +50 changes the sound by less
// than can be heard, the tone must have a reason for it.
TEST_P(ParameterReach, IsHeardOnEveryProgramThatCanChange) {
    const ReachCase &c = GetParam();
    SoundFontTones tones(synth_->SoundFontLayers());
    std::vector<int> inaudible, unexplained;
    for (int program = 0; program < kPrograms; ++program) {
        int key = 60;
        Tone tone = tones.At(program, key);
        if (!tone.sounds)
            tone = tones.At(program, key -= 12);
        Note note{program, key, c.held};
        const auto neutral = sound::Mono(Play(note));
        note.nrpn = c.lsb;
        note.value = c.value;
        if (ChangeDecibels(neutral, sound::Mono(Play(note))) >= kAudibleDecibels)
            continue;
        inaudible.push_back(program + 1);
        if (!c.exempt(tone, neutral))
            unexplained.push_back(program + 1);
    }
    std::ostringstream list;
    for (int program : inaudible)
        list << program << ' ';
    RecordProperty("inaudible_count", std::to_string(inaudible.size()));
    RecordProperty("inaudible_programs", list.str());
    std::cout << c.name << ": not heard on " << inaudible.size() << " of 128 programs: " << list.str()
              << '\n';
    if (c.asserted) {
        EXPECT_EQ(unexplained, std::vector<int>{}) << "not heard, and no reason why";
    }
}

INSTANTIATE_TEST_SUITE_P(AtTheEndsOfTheGsRange, ParameterReach, testing::ValuesIn(kReachCases),
                         [](const auto &info) { return std::string(info.param.name); });
} // namespace
