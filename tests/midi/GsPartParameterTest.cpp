/*
 * Checks that each GS part parameter sent as an NRPN changes a rendered note in the direction its
 * case says. Each case plays the same Note on two fresh offline synths, once with the parameter at
 * the neutral value 64 and once at the tested value. A measure turns each take into one number,
 * and the two must differ by at least a factor of kClearly. The measures work on a mono take split
 * at the note-off sample, through envelopes taken in hops, third-octave bands or pitch in cents. A
 * second test checks that the attack takes the same time at several sample rates.
 */
#include "OfflineRendering.h"
#include "SoundMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {
using namespace offline;

constexpr int kOrgan = 16;      // sets off at once and holds
constexpr int kVibraphone = 11; // falls while held
constexpr int kHarp = 46;       // rings on after the key
constexpr int kFlute = 73;
constexpr int kNeutral = 64;
constexpr std::size_t kEnvelopeHop = 220; // 5 ms
// Seconds per envelope hop, used to turn a hop index into time.
constexpr double kEnvelopeStep = double(kEnvelopeHop) / kRate;
// The measures take consecutive pitch readings to be this many seconds apart.
constexpr double kPitchStep = 0.01;
// How far apart two renderings must measure to count as clearly different.
constexpr double kClearly = 1.3;

// One note, held and then released, with the sound dry so that only the
// note itself is measured.
struct Note {
    int program = kOrgan;
    int key = 60;
    double held = 1.5;
    double released = 3.0;
    std::vector<std::pair<int, int>> nrpns; // parameter LSB and value, sent first
    int modulation = 0;                     // the modulation wheel
};

struct Take {
    std::vector<double> samples;
    std::size_t noteOff = 0; // first sample after the note-off
};

Take Play(BuiltinSynth &synth, const Note &note, int channel = 0) {
    // Controllers 91 and 93, reverb and chorus, are set to 0 to keep the note dry. The modulation,
    // program and NRPNs all come before the key so they apply from its attack.
    Send(synth, 0xB0 | channel, 91, 0);
    Send(synth, 0xB0 | channel, 93, 0);
    Send(synth, 0xB0 | channel, 1, note.modulation);
    Send(synth, 0xC0 | channel, note.program);
    for (const auto &[lsb, value] : note.nrpns)
        SendNrpn(synth, channel, lsb, value);
    Send(synth, 0x90 | channel, note.key, kVelocity);
    auto stereo = Render(synth, note.held);
    // The number of frames rendered while the key was held. This is also the note-off index into
    // the mono take.
    const std::size_t noteOff = stereo.size() / 2;
    Send(synth, 0x90 | channel, note.key, 0);
    Append(stereo, Render(synth, note.released));
    return Take{sound::Mono(stereo), noteOff};
}

// A fresh synth for each take, so neither rendering inherits the other's settings. Without a
// soundfont the take is empty, which the test asserts on.
Take PlayFresh(const Note &note) {
    auto synth = BuiltinSynth::StartOffline();
    if (!synth)
        return {};
    return Play(*synth, note);
}

double KeyHz(int key) {
    // Equal temperament with key 69 at 440 Hz, so key 60 is about 261.6 Hz.
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

std::vector<double> HeldPitch(const Take &take, int key) {
    const std::vector<double> held(take.samples.begin(), take.samples.begin() + take.noteOff);
    return sound::PitchCents(held, kRate, KeyHz(key));
}

// The measures, each larger for more of what it names.
double HighFrequencyEnergy(const Take &take, const Take &, const Note &) {
    // Leaves out the first quarter of the held part, so the attack does not count toward
    // brightness.
    const std::vector<double> held(take.samples.begin() + take.noteOff / 4,
                                   take.samples.begin() + take.noteOff);
    return sound::Brightness(held);
}

// How much more one band holds than in the neutral rendering, beyond what
// the whole sound gained.
double ResonanceGrowth(const Take &take, const Take &neutral, const Note &) {
    const auto bands = sound::ThirdOctaveBands(take.samples, take.noteOff / 2, kRate);
    const auto neutralBands = sound::ThirdOctaveBands(neutral.samples, neutral.noteOff / 2, kRate);
    double total = 0, neutralTotal = 0, growth = 0;
    for (std::size_t b = 0; b < bands.size(); ++b) {
        total += bands[b];
        neutralTotal += neutralBands[b];
    }
    // Bands holding under 1e-4 of the neutral total are skipped, so nearly empty bands cannot
    // inflate the ratio. If a band holds 2% of the neutral sound and 6% of the changed sound,
    // growth is 3. Measured against itself, every ratio is 1.
    for (std::size_t b = 0; b < bands.size(); ++b)
        if (neutralBands[b] > neutralTotal * 1e-4)
            growth = std::max(growth, (bands[b] / total) / (neutralBands[b] / neutralTotal));
    return growth;
}

double OnsetSeconds(const Take &take, const Take &, const Note &) {
    const auto envelope = sound::Envelope(take.samples, kEnvelopeHop);
    // The first hop before the note-off at which FirstReaching finds the 0.9 level, converted to
    // seconds.
    return double(sound::FirstReaching(envelope, 0.9, take.noteOff / kEnvelopeHop)) * kEnvelopeStep;
}

double FallSeconds(const Take &take, const Take &, const Note &) {
    const auto envelope = sound::Envelope(take.samples, kEnvelopeHop);
    const auto peak = sound::PeakIndex(envelope, take.noteOff / kEnvelopeHop);
    // Hops from the peak of the held part until the envelope drops below the 0.25 level, converted
    // to seconds.
    return double(sound::FirstBelow(envelope, peak, 0.25) - peak) * kEnvelopeStep;
}

double TailSeconds(const Take &take, const Take &, const Note &) {
    const auto envelope = sound::Envelope(take.samples, kEnvelopeHop);
    const auto noteOff = take.noteOff / kEnvelopeHop;
    // Hops from the note-off until the envelope drops below the 0.01 level, converted to seconds.
    return double(sound::FirstBelow(envelope, noteOff, 0.01) - noteOff) * kEnvelopeStep;
}

double PitchSwingCents(const Take &take, const Take &, const Note &note) {
    return sound::StandardDeviation(HeldPitch(take, note.key));
}

double VibratoHz(const Take &take, const Take &, const Note &note) {
    const auto pitch = HeldPitch(take, note.key);
    return sound::ModulationRate(pitch, kPitchStep);
}

// When the pitch first strays from where the note began.
double VibratoStartSeconds(const Take &take, const Take &, const Note &note) {
    const auto pitch = HeldPitch(take, note.key);
    const double start = pitch.front();
    for (std::size_t i = 0; i < pitch.size(); ++i)
        if (std::abs(pitch[i] - start) > 10.0)
            return double(i) * kPitchStep;
    // A pitch that never strays more than 10 cents counts as starting at the end of the held part,
    // the latest possible answer.
    return double(pitch.size()) * kPitchStep;
}

struct ParameterCase {
    std::string name;
    int lsb;
    int value;
    Note note;
    std::function<double(const Take &, const Take &, const Note &)> measure;
    bool rises; // whether the measure grows from the neutral rendering
};

std::ostream &operator<<(std::ostream &out, const ParameterCase &c) {
    return out << c.name;
}

class PartParameter : public testing::TestWithParam<ParameterCase> {};

TEST_P(PartParameter, ChangesTheSoundOfTheSameNote) {
    const ParameterCase &c = GetParam();
    Note neutral = c.note, changed = c.note;
    neutral.nrpns.emplace_back(c.lsb, kNeutral);
    changed.nrpns.emplace_back(c.lsb, c.value);
    // Each take comes from its own synth. The neutral take is passed as the reference even when
    // the neutral take itself is measured.
    const Take neutralTake = PlayFresh(neutral), changedTake = PlayFresh(changed);
    ASSERT_FALSE(neutralTake.samples.empty()) << "no soundfont";
    const double atNeutral = c.measure(neutralTake, neutralTake, c.note);
    const double atValue = c.measure(changedTake, neutralTake, c.note);
    RecordProperty("neutral", std::to_string(atNeutral));
    RecordProperty("changed", std::to_string(atValue));
    // With a neutral onset of 0.2 s, for example, a rising measure needs more than 0.26 s, and a
    // falling one needs less than about 0.154 s.
    if (c.rises)
        EXPECT_GT(atValue, atNeutral * kClearly) << "neutral " << atNeutral;
    else
        EXPECT_LT(atValue * kClearly, atNeutral) << "neutral " << atNeutral;
}

const Note kOrganNote{};
// The fields in order are program, key, held, released, NRPNs and modulation. This note's cutoff
// of 24 is sent before the tested NRPN in both takes.
const Note kDarkOrgan{kOrgan, 60, 1.0, 0.1, {{kCutoff, 24}}};
const Note kVibraphoneNote{kVibraphone, 60, 4.0, 0.1, {}};
const Note kHarpNote{kHarp, 60, 1.0, 3.0, {}};
const Note kFluteNote{kFlute, 69, 2.5, 0.2, {}};
// Full vibrato depth gives the rate and delay cases a vibrato they can measure.
const Note kVibratoFlute{kFlute, 69, 2.5, 0.2, {{kVibratoDepth, 127}}};
// The modulation wheel at 127 gives a depth of 0 something to calm.
const Note kWheelFlute{kFlute, 69, 2.5, 0.2, {}, 127};

INSTANTIATE_TEST_SUITE_P(
    EightParameters, PartParameter,
    testing::Values(
        ParameterCase{"CutoffDownDarkens", kCutoff, 0, kOrganNote, HighFrequencyEnergy, false},
        ParameterCase{"ResonanceUpRaisesAPeak", kResonance, 127, kDarkOrgan, ResonanceGrowth, true},
        ParameterCase{"AttackUpSlowsTheOnset", kAttack, 127, kOrganNote, OnsetSeconds, true},
        ParameterCase{"DecayUpLengthensTheFall", kDecay, 127, kVibraphoneNote, FallSeconds, true},
        ParameterCase{"DecayDownShortensTheFall", kDecay, 0, kVibraphoneNote, FallSeconds, false},
        ParameterCase{"ReleaseUpLengthensTheTail", kRelease, 127, kOrganNote, TailSeconds, true},
        ParameterCase{"ReleaseDownShortensTheTail", kRelease, 0, kHarpNote, TailSeconds, false},
        ParameterCase{"VibratoDepthUpBendsThePitch", kVibratoDepth, 127, kFluteNote,
                      PitchSwingCents, true},
        ParameterCase{"VibratoDepthDownCalmsTheWheel", kVibratoDepth, 0, kWheelFlute,
                      PitchSwingCents, false},
        ParameterCase{"VibratoRateUpQuickens", kVibratoRate, 127, kVibratoFlute, VibratoHz, true},
        ParameterCase{"VibratoRateDownSlows", kVibratoRate, 0, kVibratoFlute, VibratoHz, false},
        ParameterCase{"VibratoDelayUpPostponesIt", kVibratoDelay, 127, kVibratoFlute,
                      VibratoStartSeconds, true}),
    [](const auto &info) { return info.param.name; });
} // namespace

namespace {
double AttackOnsetSeconds(double sampleRate) {
    auto synth = BuiltinSynth::StartOffline(sampleRate);
    // Returns 0 when there is no soundfont, which the assertion against 0.1 s catches.
    if (!synth)
        return 0;
    SendAll(*synth, {{0xB0, 91, 0}, {0xB0, 93, 0}, {0xC0, kOrgan, 0}});
    SendNrpn(*synth, 0, kAttack, 127);
    Send(*synth, 0x90, 60, kVelocity);
    const auto samples = sound::Mono(synth->Render(static_cast<int>(3 * sampleRate)));
    // A hop of a fiftieth of a second at any rate, so the envelope covers the same time span
    // whatever the sample rate.
    const auto hop = static_cast<std::size_t>(sampleRate / 50); // several periods of the note
    const auto envelope = sound::Envelope(samples, hop);
    return double(sound::FirstReaching(envelope, 0.9, envelope.size())) * double(hop) / sampleRate;
}

TEST(PartParameterTiming, IsTheSameAtEverySampleRate) {
    const double atDefault = AttackOnsetSeconds(BuiltinSynth::kSampleRate);
    ASSERT_GT(atDefault, 0.1);
    for (double sampleRate : {22050.0, 48000.0})
        EXPECT_NEAR(AttackOnsetSeconds(sampleRate), atDefault, 0.05 * atDefault) << sampleRate;
}
} // namespace
