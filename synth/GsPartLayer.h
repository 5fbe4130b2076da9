#pragma once
// What the built-in synthesizer adds to FluidSynth so that it answers like a
// GS module: the eight part parameters that GS sets by NRPN, bank selection
// by variation with the module's fallbacks, the drum sets of channel 10, and
// the resets that return every part to its neutral state. It sees each
// channel message before FluidSynth does and makes the FluidSynth calls
// itself; real MIDI ports never pass through it.

#include "gs/PartParameters.h"
#include "synth/GsBanks.h"

#include <fluidsynth.h>

#include <array>
#include <cstdint>
#include <span>

// How the synthesizer plays one GS part parameter of the part table, whose
// NRPN it answers to; data 64 is the tone's own sound. Each step away from 64
// adds `perStepUp` or `perStepDown` generator units to the channel's offset;
// the units are FluidSynth's (cents, timecents, centibels), which mean the
// same at every sample rate.
struct GsPartParameter {
    ValueField field;
    fluid_gen_type generator;
    float perStepUp;
    float perStepDown;
};

// What each step means. Times and frequencies move by a fixed ratio per step,
// as a GS module's do: 8 steps double an envelope time, 6 double the vibrato
// delay, 16 move the cutoff by an octave, 60 the vibrato rate.
inline constexpr std::array<GsPartParameter, 8> kGsPartParameters{{
    {&TChannelData::VibRate, GEN_VIBLFOFREQ, 20.0f, 20.0f},      // 20 cents of LFO speed
    {&TChannelData::VibDepth, GEN_VIBLFOTOPITCH, 1.5f, 0.0f},    // 1.5 cents of swing
    {&TChannelData::VibDelay, GEN_VIBLFODELAY, 200.0f, 200.0f},  // 200 timecents
    {&TChannelData::Cutoff, GEN_FILTERFC, 75.0f, 75.0f},         // 75 cents
    {&TChannelData::Resonance, GEN_FILTERQ, 3.0f, 3.0f},         // 0.3 dB
    {&TChannelData::Attack, GEN_VOLENVATTACK, 150.0f, 150.0f},   // 150 timecents
    {&TChannelData::Decay, GEN_VOLENVDECAY, 150.0f, 150.0f},     // 150 timecents
    {&TChannelData::Release, GEN_VOLENVRELEASE, 150.0f, 150.0f}, // 150 timecents
}};
inline constexpr int kGsNeutral = kNrpnOffset;
// Below 64 the vibrato depth scales the modulation wheel's vibrato down to
// nothing at 0: a soundfont's presets rarely have a vibrato of their own, and a
// negative pitch swing would only turn the wheel's vibrato upside down.
inline constexpr ValueField kVibratoDepthField = &TChannelData::VibDepth;

class GsPartLayer {
  public:
    explicit GsPartLayer(fluid_synth_t *synth) : synth_(synth), banks_(synth) {}

    // Once a soundfont is loaded: every channel gets the tone of its bank and
    // program, which the messages before may already have chosen.
    void SoundFontLoaded();
    // One channel message (kind is the status byte's high nibble). True when
    // the layer has dealt with it; otherwise FluidSynth takes it as it is.
    bool Intercept(int kind, int channel, int data1, int data2);
    // A complete F0..F7 message after FluidSynth has seen it. True when it was
    // one of the resets, which the layer then completes.
    bool AfterSysEx(std::span<const std::uint8_t> sysex);

    const GsBanks &Banks() const { return banks_; }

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
    };

    bool ControlChange(int channel, int controller, int value);
    void DataEntry(int channel, int value);
    void ApplyParameter(int channel, std::size_t index);
    void SendModulation(int channel);
    void SelectTone(int channel);
    void ResetAllParts();

    fluid_synth_t *synth_;
    GsBanks banks_;
    std::array<Part, 16> parts_;
};
