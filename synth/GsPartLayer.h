#pragma once
// What the built-in synthesizer adds to FluidSynth so that it answers like a
// GS module: the eight part parameters that GS sets by NRPN, bank selection
// by variation with the module's fallbacks, the drum sets of every part
// assigned to a drum map (channel 10 after a reset), and
// the resets that return every part to its neutral state. It sees each
// channel message before FluidSynth does and makes the FluidSynth calls
// itself; real MIDI ports never pass through it.

#include "gs/Banks.h"
#include "gs/PartParameters.h"
#include "midi/MidiConstants.h"
#include "synth/GsBanks.h"
#include "synth/ShapedPresets.h"

#include <fluidsynth.h>

#include <array>
#include <cstdint>
#include <span>

// How a part parameter reaches the sound.
enum class GsShaping {
    // A generator offset of the channel: sounding notes follow at once.
    ChannelOffset,
    // The times of each new note's envelopes, the amplitude's and the
    // filter's, shaped against the tone's own times: a GS module reads its
    // envelope offsets when a note starts.
    EnvelopeTime,
};

// How the synthesizer plays one GS part parameter of the part table, whose
// NRPN it answers to. A GS module takes data 0E..72 (-50..+50 from 40h) and
// holds anything beyond at those ends; 40h is the tone's own sound. Each
// step away from 40h adds `perStepUp` or `perStepDown` generator units, which
// are FluidSynth's (cents, centibels, timecents) and mean the same at every
// sample rate. An envelope time moved up is then held between a floor and a
// cap, both reached at +50 and halved every 8 steps below it.
struct GsPartParameter {
    ValueField field;
    GsShaping shaping;
    // The offset's generator; or the envelope times it shapes, the
    // amplitude's and the filter's. GEN_LAST fills the rest.
    std::array<fluid_gen_type, 4> generators;
    float perStepUp;
    float perStepDown;
    float floorSecondsAtTop; // 0: no floor
    float capSecondsAtTop;   // 0: no cap; a tone's own longer time is kept
};

inline constexpr int kGsNeutral = kNrpnOffset;
inline constexpr int kGsReach = 50;                      // steps each way
inline constexpr int kGsLowest = kGsNeutral - kGsReach;  // 0Eh
inline constexpr int kGsHighest = kGsNeutral + kGsReach; // 72h
inline constexpr int kGsStepsToHalve = 8;

// The curves, in the order of the help's table. At +/-50: the vibrato twice
// or half as fast, up to 100 cents deep, its delay x1024; the cutoff four
// octaves up or down; the resonance peak 20 dB up (the part's level kept, see
// below); attack x4, at least 0.5 s, or /76; decay x18 or /76; release
// x5.7, at least 1 s and at most 6 s, or /76.
inline constexpr std::array<GsPartParameter, 8> kGsPartParameters{{
    {&TChannelData::VibRate, GsShaping::ChannelOffset, {GEN_VIBLFOFREQ, GEN_LAST, GEN_LAST, GEN_LAST},
     24, 24, 0, 0},
    {&TChannelData::VibDepth, GsShaping::ChannelOffset,
     {GEN_VIBLFOTOPITCH, GEN_LAST, GEN_LAST, GEN_LAST}, 2, 0, 0, 0},
    {&TChannelData::VibDelay, GsShaping::ChannelOffset,
     {GEN_VIBLFODELAY, GEN_LAST, GEN_LAST, GEN_LAST}, 240, 240, 0, 0},
    {&TChannelData::Cutoff, GsShaping::ChannelOffset, {GEN_FILTERFC, GEN_LAST, GEN_LAST, GEN_LAST},
     96, 96, 0, 0},
    {&TChannelData::Resonance, GsShaping::ChannelOffset, {GEN_FILTERQ, GEN_LAST, GEN_LAST, GEN_LAST},
     4, 4, 0, 0},
    {&TChannelData::Attack, GsShaping::EnvelopeTime,
     {GEN_VOLENVATTACK, GEN_MODENVATTACK, GEN_LAST, GEN_LAST}, 48, 150, 0.5f, 0},
    // A soundfont often holds a tone at its peak before it decays (a bass
    // for three seconds): the hold is part of the time it takes to decay.
    {&TChannelData::Decay, GsShaping::EnvelopeTime,
     {GEN_VOLENVHOLD, GEN_VOLENVDECAY, GEN_MODENVHOLD, GEN_MODENVDECAY}, 100, 150, 0, 0},
    {&TChannelData::Release, GsShaping::EnvelopeTime,
     {GEN_VOLENVRELEASE, GEN_MODENVRELEASE, GEN_LAST, GEN_LAST}, 60, 150, 1.0f, 6.0f},
}};
// Below 64 the vibrato depth scales the modulation wheel's vibrato down to
// nothing at 0: a soundfont's presets rarely have a vibrato of their own, and a
// negative pitch swing would only turn the wheel's vibrato upside down.
inline constexpr ValueField kVibratoDepthField = &TChannelData::VibDepth;
// FluidSynth turns a filter's whole output down by half the height of its
// resonance peak, as soundfonts ask. So that a raised peak leaves the part as
// loud as before, every part plays this much quieter (the attenuation
// generator; the output's gain gives it back to all parts alike), and a part
// gets back half of its resonance raise.
inline constexpr ValueField kResonanceField = &TChannelData::Resonance;
inline constexpr float kLevelHeadroomCentibels = [] {
    for (const GsPartParameter &parameter : kGsPartParameters)
        if (parameter.field == kResonanceField)
            return float(kGsReach) * parameter.perStepUp / 2;
    return 0.0f;
}();

// The data a GS module acts on: 0E..72, anything beyond held at the ends.
constexpr int GsSteps(int data) {
    return (data < kGsLowest ? kGsLowest : data > kGsHighest ? kGsHighest : data) - kGsNeutral;
}
// An envelope time in timecents, the tone's own moved by `steps`.
float ShapedEnvelopeTime(const GsPartParameter &parameter, float ownTimecents, int steps);

class GsPartLayer final : public VoiceShaper {
  public:
    explicit GsPartLayer(fluid_synth_t *synth) : synth_(synth), banks_(synth) {
        for (int channel = 0; channel < static_cast<int>(parts_.size()); ++channel)
            parts_[channel].rhythmPart = ResetRhythmPart(channel);
    }

    // Once a soundfont is loaded: every channel gets the tone of its bank and
    // program, which the messages before may already have chosen.
    void SoundFontLoaded();
    // One channel message (kind is the status byte's high nibble). True when
    // the layer has dealt with it; otherwise FluidSynth takes it as it is.
    bool Intercept(int kind, int channel, int data1, int data2);
    // A complete F0..F7 message after FluidSynth has seen it. True when it was
    // one of the resets, which the layer then completes, or a part setting
    // of ours that FluidSynth does not know (key shift, velocity sense).
    bool AfterSysEx(std::span<const std::uint8_t> sysex);

    const GsBanks &Banks() const { return banks_; }

    // A new note's voices: the envelope offsets of its part.
    void ShapeVoices(int channel, std::span<fluid_voice_t *const> voices) override;

  private:
    static constexpr int kUnset = -1;
    static constexpr std::array<int, kGsPartParameters.size()> NeutralValues() {
        std::array<int, kGsPartParameters.size()> values{};
        values.fill(kGsNeutral);
        return values;
    }
    struct Part {
        int nrpnMsb = kUnset;
        int nrpnLsb = kUnset;
        bool nrpnSelected = false;
        std::array<int, kGsPartParameters.size()> values = NeutralValues();
        int variation = 0;
        int program = 0;
        int modulation = 0;
        // The part settings FluidSynth has no message for, at their GS
        // data bytes: key shift 40h + semitones, velocity depth and offset.
        int keyShift = kGsNeutral;
        int velocityDepth = kGsNeutral;
        int velocityOffset = kGsNeutral;
        bool randomPan = false;
        int rhythmPart = kRhythmNormal; // "use for rhythm part"
        int rpnMsb = kUnset;
        int rpnLsb = kUnset;
        // The key each held note sounds on, so that its note off finds it
        // after the key shift has moved; kUnset where none is held.
        std::array<int, midi::kNotes> soundingKey = NoKeys();
    };
    static constexpr std::array<int, midi::kNotes> NoKeys() {
        std::array<int, midi::kNotes> keys{};
        keys.fill(kUnset);
        return keys;
    }
    bool NoteOn(int channel, int note, int velocity);
    bool NoteOff(int channel, int note);
    bool PartDataSet(std::span<const std::uint8_t> sysex);
    void AssignRhythmPart(int channel, int rhythmPart);

    bool ControlChange(int channel, int controller, int value);
    void DataEntry(int channel, int value);
    void ApplyParameter(int channel, std::size_t index);
    void ApplyAllParameters(int channel);
    void ApplyLevel(int channel);
    void SendModulation(int channel);
    void SelectTone(int channel);
    void ResetAllParts();

    fluid_synth_t *synth_;
    GsBanks banks_;
    std::array<Part, 16> parts_;
    std::uint32_t panSeed_ = 1; // the random pan's own sequence, the same each run
};
