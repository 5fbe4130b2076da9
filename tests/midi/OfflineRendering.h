#pragma once
// Playing the built-in synthesizer offline in tests: the messages, the
// renderings and how alike two renderings are.

#include "synth/BuiltinSynth.h"

#include <array>
#include <cstdint>
#include <vector>

namespace offline {
constexpr double kRate = BuiltinSynth::kSampleRate;
constexpr int kVelocity = 100;

// The GS part parameters, NRPN 01 <lsb>.
enum Nrpn : int {
    kVibratoRate = 0x08,
    kVibratoDepth = 0x09,
    kVibratoDelay = 0x0A,
    kCutoff = 0x20,
    kResonance = 0x21,
    kAttack = 0x63,
    kDecay = 0x64,
    kRelease = 0x66,
};

using Messages = std::vector<std::array<int, 3>>; // status, data1, data2

void Send(BuiltinSynth &synth, int status, int data1, int data2 = 0);
void SendAll(BuiltinSynth &synth, const Messages &messages);
// A GS part parameter, NRPN 01 <lsb>.
void SendNrpn(BuiltinSynth &synth, int channel, int lsb, int value);
// Whole blocks of FluidSynth's 64 frames, so that a message sent between two
// renderings takes effect at the same frame in every rendering.
std::vector<float> Render(BuiltinSynth &synth, double seconds);
void Append(std::vector<float> &to, const std::vector<float> &more);
// The loudness of the difference between two renderings against the first's;
// 1 when they cannot be compared.
double Difference(const std::vector<float> &a, const std::vector<float> &b);
} // namespace offline
