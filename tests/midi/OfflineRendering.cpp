/*
 * Helpers that play BuiltinSynth offline in tests: short messages are packed into one word for
 * SendShort, a GS part parameter goes out as NRPN 1/lsb followed by data entry, renderings cover
 * whole 64-frame blocks, and Difference compares two renderings.
 */
#include "OfflineRendering.h"

#include <cmath>

namespace offline {
void Send(BuiltinSynth &synth, int status, int data1, int data2) {
    // Status sits in the low byte, then data1, then data2: 0x90, 60, 100 packs to 0x643C90.
    synth.SendShort(static_cast<std::uint32_t>(status | data1 << 8 | data2 << 16));
}

void SendAll(BuiltinSynth &synth, const Messages &messages) {
    for (const auto &[status, data1, data2] : messages)
        Send(synth, status, data1, data2);
}

void SendNrpn(BuiltinSynth &synth, int channel, int lsb, int value) {
    // The parameter number (controllers 99 then 98) must come before data entry 6, which applies
    // the value to it.
    Send(synth, 0xB0 | channel, 99, 1);
    Send(synth, 0xB0 | channel, 98, lsb);
    Send(synth, 0xB0 | channel, 6, value);
}

std::vector<float> Render(BuiltinSynth &synth, double seconds) {
    constexpr int kBlock = 64;
    // For example, at a rate of 44100, 0.05 s is 2205 frames, which is cut down to 34 blocks, or
    // 2176 frames.
    return synth.Render(static_cast<int>(seconds * kRate) / kBlock * kBlock);
}

void Append(std::vector<float> &to, const std::vector<float> &more) {
    to.insert(to.end(), more.begin(), more.end());
}

double Difference(const std::vector<float> &a, const std::vector<float> &b) {
    if (a.size() != b.size() || a.empty())
        return 1.0;
    double difference = 0, level = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
        level += double(a[i]) * a[i];
    }
    // This is an RMS ratio: identical renderings give 0, and a silent first rendering gives 1.
    return level == 0 ? 1.0 : std::sqrt(difference / level);
}
} // namespace offline
