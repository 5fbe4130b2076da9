#include "synth/GsPartLayer.h"

#include "gs/Banks.h"

#include "midi/MidiConstants.h"
#include "midi/SystemMessages.h"
#include "midi/WireChecks.h"

#include <algorithm>
#include <cmath>

namespace {
int NrpnLsbOf(const GsPartParameter &parameter) {
    return ParameterOf(parameter.field).number;
}

template <std::size_t N>
bool Matches(std::span<const std::uint8_t> sysex, const std::array<std::uint8_t, N> &message) {
    return std::equal(sysex.begin(), sysex.end(), message.begin(), message.end());
}

// GS Reset, GM System On and the SC-88's two system modes all leave a GS
// module in its power-on state.
bool IsReset(std::span<const std::uint8_t> sysex) {
    return Matches(sysex, sysex::kGsReset) || Matches(sysex, sysex::kGmSystemOn) ||
           Matches(sysex, sysex::Sc88ModeMessage(0)) || Matches(sysex, sysex::Sc88ModeMessage(1));
}
// FluidSynth's range of envelope times: 1 ms to 101 s.
constexpr float kShortestTimecents = -12000;
constexpr float kLongestTimecents = 8000;

float Timecents(double seconds) {
    return static_cast<float>(1200.0 * std::log2(seconds));
}

// A floor or cap given at +50, halved every kGsStepsToHalve steps below.
float AtSteps(float secondsAtTop, int steps) {
    return Timecents(secondsAtTop) +
           1200.0f * float(steps - kGsReach) / float(kGsStepsToHalve);
}
} // namespace

float ShapedEnvelopeTime(const GsPartParameter &parameter, float ownTimecents, int steps) {
    const float own = std::clamp(ownTimecents, kShortestTimecents, kLongestTimecents);
    const float perStep = steps > 0 ? parameter.perStepUp : parameter.perStepDown;
    float shaped = own + float(steps) * perStep;
    if (steps > 0 && parameter.floorSecondsAtTop > 0)
        shaped = std::max(shaped, AtSteps(parameter.floorSecondsAtTop, steps));
    if (steps > 0 && parameter.capSecondsAtTop > 0)
        shaped = std::min(shaped, std::max(own, AtSteps(parameter.capSecondsAtTop, steps)));
    return std::clamp(shaped, kShortestTimecents, kLongestTimecents);
}

void GsPartLayer::SoundFontLoaded() {
    // Whatever the parts were told before the soundfont was there stays.
    for (int channel = 0; channel < static_cast<int>(parts_.size()); ++channel) {
        ApplyAllParameters(channel);
        SelectTone(channel);
    }
}

bool GsPartLayer::Intercept(int kind, int channel, int data1, int data2) {
    if (channel < 0 || channel >= static_cast<int>(parts_.size()) || !midi::IsDataByte(data1) ||
        !midi::IsDataByte(data2))
        return false;
    switch (kind) {
    case midi::kControlChange:
        return ControlChange(channel, data1, data2);
    case midi::kProgramChange:
        parts_[channel].program = data1;
        SelectTone(channel);
        return true;
    default:
        return false;
    }
}

bool GsPartLayer::ControlChange(int channel, int controller, int value) {
    Part &part = parts_[channel];
    switch (controller) {
    case midi::kCcBankMsb:
        // Takes effect with the next program change, as on a module.
        part.variation = value;
        return true;
    case midi::kCcBankLsb:
        // The map picks among a module's generations of the same tones; a
        // soundfont has only one, so any map plays the variation asked for.
        return true;
    case midi::kCcModulation:
        part.modulation = value;
        SendModulation(channel);
        return true;
    case midi::kCcNrpnMsb:
        part.nrpnMsb = value;
        part.nrpnSelected = true;
        return false;
    case midi::kCcNrpnLsb:
        part.nrpnLsb = value;
        part.nrpnSelected = true;
        return false;
    case midi::kCcRpnMsb:
    case midi::kCcRpnLsb:
        part.nrpnSelected = false;
        return false;
    case midi::kCcDataEntry:
        // Other NRPNs (the soundfont's own, MSB 120) and RPNs are FluidSynth's.
        if (!part.nrpnSelected || part.nrpnMsb != kNrpnMsb)
            return false;
        DataEntry(channel, value);
        return true;
    case midi::kCcResetAllControllers:
        part.nrpnSelected = false;
        part.nrpnMsb = part.nrpnLsb = kUnset;
        part.modulation = 0;
        // FluidSynth clears a channel's generator offsets with its
        // controllers; a GS module keeps its part parameters.
        fluid_synth_cc(synth_, channel, controller, value);
        ApplyAllParameters(channel);
        return true;
    default:
        return false;
    }
}

void GsPartLayer::DataEntry(int channel, int value) {
    Part &part = parts_[channel];
    const auto known = std::find_if(kGsPartParameters.begin(), kGsPartParameters.end(),
                                    [&](const auto &p) { return NrpnLsbOf(p) == part.nrpnLsb; });
    if (known == kGsPartParameters.end())
        return;
    const auto index = static_cast<std::size_t>(known - kGsPartParameters.begin());
    part.values[index] = value;
    ApplyParameter(channel, index);
}

void GsPartLayer::ApplyParameter(int channel, std::size_t index) {
    const GsPartParameter &parameter = kGsPartParameters[index];
    if (parameter.shaping != GsShaping::ChannelOffset)
        return; // heard from the next note on
    const int steps = GsSteps(parts_[channel].values[index]);
    const float perStep = steps > 0 ? parameter.perStepUp : parameter.perStepDown;
    fluid_synth_set_gen(synth_, channel, parameter.generators.front(),
                        static_cast<float>(steps) * perStep);
    if (parameter.field == kVibratoDepthField)
        SendModulation(channel);
    if (parameter.field == kResonanceField)
        ApplyLevel(channel);
}

void GsPartLayer::ApplyAllParameters(int channel) {
    for (std::size_t index = 0; index < kGsPartParameters.size(); ++index)
        ApplyParameter(channel, index);
}

void GsPartLayer::ApplyLevel(int channel) {
    const auto resonance = std::find_if(kGsPartParameters.begin(), kGsPartParameters.end(),
                                        [](const auto &p) { return p.field == kResonanceField; });
    const auto index = static_cast<std::size_t>(resonance - kGsPartParameters.begin());
    const int raise = std::max(GsSteps(parts_[channel].values[index]), 0);
    const float regained = float(raise) * resonance->perStepUp / 2;
    fluid_synth_set_gen(synth_, channel, GEN_ATTENUATION, kLevelHeadroomCentibels - regained);
}

void GsPartLayer::ShapeVoices(int channel, std::span<fluid_voice_t *const> voices) {
    if (channel < 0 || channel >= static_cast<int>(parts_.size()))
        return;
    for (std::size_t index = 0; index < kGsPartParameters.size(); ++index) {
        const GsPartParameter &parameter = kGsPartParameters[index];
        const int steps = GsSteps(parts_[channel].values[index]);
        if (parameter.shaping != GsShaping::EnvelopeTime || steps == 0)
            continue;
        for (fluid_voice_t *voice : voices)
            for (const fluid_gen_type generator : parameter.generators) {
                if (generator == GEN_LAST)
                    continue;
                const float own = fluid_voice_gen_get(voice, generator);
                fluid_voice_gen_set(voice, generator, ShapedEnvelopeTime(parameter, own, steps));
                fluid_voice_update_param(voice, generator);
            }
    }
}

void GsPartLayer::SendModulation(int channel) {
    const Part &part = parts_[channel];
    const auto depth = std::find_if(kGsPartParameters.begin(), kGsPartParameters.end(),
                                    [](const auto &p) { return p.field == kVibratoDepthField; });
    const int value = part.values[static_cast<std::size_t>(depth - kGsPartParameters.begin())];
    const int scaled = part.modulation * (kGsReach + std::min(GsSteps(value), 0)) / kGsReach;
    fluid_synth_cc(synth_, channel, midi::kCcModulation, scaled);
}

void GsPartLayer::SelectTone(int channel) {
    const Part &part = parts_[channel];
    const auto tone = channel == kDrumChannel ? banks_.DrumSet(part.program)
                                              : banks_.MelodicTone(part.variation, part.program);
    if (tone)
        fluid_synth_program_select(synth_, channel, tone->soundFontId, tone->bank, tone->program);
}

bool GsPartLayer::AfterSysEx(std::span<const std::uint8_t> sysex) {
    if (!IsReset(sysex))
        return false;
    // FluidSynth resets itself for some of these and ignores the others; a
    // reset of its own makes them all alike, then the parts start afresh.
    fluid_synth_system_reset(synth_);
    ResetAllParts();
    return true;
}

void GsPartLayer::ResetAllParts() {
    for (int channel = 0; channel < static_cast<int>(parts_.size()); ++channel) {
        parts_[channel] = Part{};
        ApplyAllParameters(channel);
        SelectTone(channel);
    }
}
