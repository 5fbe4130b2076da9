#include "synth/GsPartLayer.h"

#include "gs/Banks.h"

#include "midi/MidiConstants.h"
#include "midi/SystemMessages.h"
#include "midi/WireChecks.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
    case midi::kNoteOn:
        return data2 > 0 ? NoteOn(channel, data1, data2) : NoteOff(channel, data1);
    case midi::kNoteOff:
        return NoteOff(channel, data1);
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
        part.rpnMsb = part.rpnLsb = kUnset;
        return false;
    case midi::kCcNrpnLsb:
        part.nrpnLsb = value;
        part.nrpnSelected = true;
        part.rpnMsb = part.rpnLsb = kUnset;
        return false;
    case midi::kCcRpnMsb:
        part.rpnMsb = value;
        part.nrpnSelected = false;
        return false;
    case midi::kCcRpnLsb:
        part.rpnLsb = value;
        part.nrpnSelected = false;
        return false;
    case midi::kCcDataEntryLsb:
        // FluidSynth reads the fine tune's LSB only with the next MSB; GS
        // retunes as soon as the LSB arrives.
        if (part.nrpnSelected || part.rpnMsb != 0 || part.rpnLsb != kRpnFineTune)
            return false;
        fluid_synth_cc(synth_, channel, controller, value);
        {
            int msb = 0;
            fluid_synth_get_cc(synth_, channel, midi::kCcDataEntry, &msb);
            constexpr double kCentre = 0x2000;
            fluid_synth_set_gen(synth_, channel, GEN_FINETUNE,
                                static_cast<float>(((msb << 7 | value) - kCentre) / kCentre *
                                                   kCentReach));
        }
        return true;
    case midi::kCcPan:
        // GS plays each note of a part at pan 0 at a place of its own.
        part.randomPan = value == kPanRandom;
        if (part.randomPan) {
            fluid_synth_cc(synth_, channel, controller, kGsNeutral);
            return true;
        }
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

bool GsPartLayer::NoteOn(int channel, int note, int velocity) {
    Part &part = parts_[channel];
    // A drum set's keys are its instruments: a key shift would swap them.
    const int key = PlaysDrums(part.rhythmPart) ? note : note + part.keyShift - kGsNeutral;
    // GS's velocity sense: the depth scales the velocity around nothing
    // (64 leaves it), the offset moves it (64 adds nothing).
    const int played = std::clamp(velocity * part.velocityDepth / kGsNeutral +
                                      part.velocityOffset - kGsNeutral,
                                  1, int(midi::kDataMax));
    if (!midi::IsDataByte(key))
        return true; // shifted off the keyboard: nothing sounds
    // A key struck again is FluidSynth's to retrigger; one that the shift
    // moved since is let go first.
    if (part.soundingKey[note] != kUnset && part.soundingKey[note] != key)
        NoteOff(channel, note);
    part.soundingKey[note] = key;
    fluid_synth_noteon(synth_, channel, key, played);
    return true;
}

bool GsPartLayer::NoteOff(int channel, int note) {
    Part &part = parts_[channel];
    const int key = std::exchange(part.soundingKey[note], kUnset);
    if (key != kUnset)
        fluid_synth_noteoff(synth_, channel, key);
    return true;
}

bool GsPartLayer::PartDataSet(std::span<const std::uint8_t> sysex) {
    if (sysex.size() != sysex::GsDataSetMessage{}.size() || sysex[1] != sysex::kRoland ||
        sysex[3] != sysex::kGsModel || sysex[4] != sysex::kDataSet || sysex[5] != 0x40)
        return false;
    const int channel = sysex::ChannelOfGsPartBlock(sysex[6]);
    if (channel < 0 || sysex[9] != sysex::RolandChecksum({sysex[5], sysex[6], sysex[7]}, sysex[8]))
        return false;
    Part &part = parts_[channel];
    if (ParameterOf(&TChannelData::RhythmPart).number == sysex[7]) {
        AssignRhythmPart(channel,
                         ValueOfGsPartData(ParameterOf(&TChannelData::RhythmPart), sysex[8]));
        return true;
    }
    const std::pair<ValueField, int *> settings[] = {
        {&TChannelData::KeyShift, &part.keyShift},
        {&TChannelData::VelocityDepth, &part.velocityDepth},
        {&TChannelData::VelocityOffset, &part.velocityOffset}};
    for (const auto &[field, value] : settings)
        if (ParameterOf(field).number == sysex[7]) {
            *value = sysex[8];
            return true;
        }
    return false;
}

void GsPartLayer::AssignRhythmPart(int channel, int rhythmPart) {
    parts_[channel].rhythmPart = rhythmPart;
    // FluidSynth takes program changes on a drum channel from its drum bank;
    // the tone the part had is chosen anew from the same program number.
    fluid_synth_set_channel_type(synth_, channel,
                                 PlaysDrums(rhythmPart) ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
    SelectTone(channel);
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
    if (parts_[channel].randomPan) {
        // One place for all the voices of the note, anywhere from left to
        // right (FluidSynth's pan is in tenths of a percent).
        panSeed_ = panSeed_ * 1664525u + 1013904223u;
        const float pan = static_cast<float>(panSeed_ >> 8) / float(1u << 24) * 1000.0f - 500.0f;
        for (fluid_voice_t *voice : voices) {
            fluid_voice_gen_set(voice, GEN_PAN, pan);
            fluid_voice_update_param(voice, GEN_PAN);
        }
    }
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
    const auto tone = PlaysDrums(part.rhythmPart)
                          ? banks_.DrumSet(part.program)
                          : banks_.MelodicTone(part.variation, part.program);
    if (tone)
        fluid_synth_program_select(synth_, channel, tone->soundFontId, tone->bank, tone->program);
}

bool GsPartLayer::AfterSysEx(std::span<const std::uint8_t> sysex) {
    if (!IsReset(sysex))
        return PartDataSet(sysex);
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
        AssignRhythmPart(channel, ResetRhythmPart(channel));
    }
}
