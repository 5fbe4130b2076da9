#include "synth/GsPartLayer.h"

#include "gs/Banks.h"

#include "midi/MidiConstants.h"
#include "midi/SystemMessages.h"
#include "midi/WireChecks.h"

#include <algorithm>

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
} // namespace

void GsPartLayer::SoundFontLoaded() {
    // Whatever the parts were told before the soundfont was there stays.
    for (int channel = 0; channel < static_cast<int>(parts_.size()); ++channel)
        SelectTone(channel);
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
        return false;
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
    const int steps = parts_[channel].values[index] - kGsNeutral;
    const float perStep = steps > 0 ? parameter.perStepUp : parameter.perStepDown;
    fluid_synth_set_gen(synth_, channel, parameter.generator, static_cast<float>(steps) * perStep);
    if (parameter.field == kVibratoDepthField)
        SendModulation(channel);
}

void GsPartLayer::SendModulation(int channel) {
    const Part &part = parts_[channel];
    const auto depth = std::find_if(kGsPartParameters.begin(), kGsPartParameters.end(),
                                    [](const auto &p) { return p.field == kVibratoDepthField; });
    const int value = part.values[static_cast<std::size_t>(depth - kGsPartParameters.begin())];
    const int scaled = part.modulation * std::min(value, kGsNeutral) / kGsNeutral;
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
        for (std::size_t index = 0; index < kGsPartParameters.size(); ++index)
            ApplyParameter(channel, index);
        SelectTone(channel);
    }
}
