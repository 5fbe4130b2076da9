// What the built-in synthesizer costs the machine:
// - rendering sixteen held chords, per period of the audio output, against
//   the time the period lasts (offline, so no sound server is needed);
// - the CPU the process uses while the synthesizer sits open on the default
//   audio output with nothing to play, against the same process without it,
//   and while it plays the sixteen chords.
// Run by hand: build/bench/synth_cost_bench [--seconds N]. The second part
// needs a sound server (PulseAudio or PipeWire) or an ALSA device; without
// one it says so and measures the first part alone.
// With --hold N [--driver NAME] it only plays an organ chord for N seconds, on
// the default audio output or FluidSynth's driver NAME (pulseaudio, alsa...):
// record the output meanwhile to look for dropouts under load.

#include "synth/BuiltinSynth.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kPeriod = 512;
constexpr int kPeriods = 400;
// Sustained tones that hold as long as their keys: strings, pads, organs.
constexpr int kPrograms[16] = {48, 49, 50, 51, 88, 89, 90, 91, 16, 17, 18, 19, 52, 53, 54, 0};

void Send(BuiltinSynth &synth, int status, int data1, int data2 = 0) {
    synth.SendShort(static_cast<std::uint32_t>(status | data1 << 8 | data2 << 16));
}

// Four keys on each part, at the module's default volume and effects.
void HoldSixteenChords(BuiltinSynth &synth) {
    for (int channel = 0; channel < 16; ++channel) {
        Send(synth, 0xC0 | channel, kPrograms[channel]);
        for (int key : {48, 55, 60, 64})
            Send(synth, 0x90 | channel, key, 100);
    }
}

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The share of one core the process used over `seconds` of waiting.
double CpuShareOver(double seconds) {
    const double cpuBefore = ProcessCpuSeconds();
    const auto wallBefore = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
    return (ProcessCpuSeconds() - cpuBefore) / wall;
}

void RenderCost() {
    auto synth = BuiltinSynth::StartOffline();
    if (!synth) {
        std::printf("render: no soundfont\n");
        return;
    }
    HoldSixteenChords(*synth);
    synth->Render(kPeriod * 20); // past the attacks
    std::vector<double> costs;
    for (int period = 0; period < kPeriods; ++period) {
        const auto start = Clock::now();
        synth->Render(kPeriod);
        costs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(costs.begin(), costs.end());
    const double periodMs = 1000.0 * kPeriod / BuiltinSynth::kSampleRate;
    const double median = costs[costs.size() / 2], worst = costs[costs.size() * 99 / 100];
    std::printf("render, 16 held chords (64 keys), %d-frame period of %.1f ms:\n", kPeriod, periodMs);
    std::printf("  median %.3f ms (%.1f %% of the period), 99th percentile %.3f ms (%.1f %%)\n",
                median, 100 * median / periodMs, worst, 100 * worst / periodMs);
}

void IdleCost(double seconds) {
    std::printf("CPU of this process, share of one core over %.0f s:\n", seconds);
    std::printf("  no synthesizer:                      %6.2f %%\n", 100 * CpuShareOver(seconds));
    PortProblem problem = PortProblem::None;
    auto synth = BuiltinSynth::StartPlaying({}, &problem);
    if (!synth) {
        std::printf("  (no audio output starts here: the rest is skipped)\n");
        return;
    }
    std::printf("  synthesizer open on %s:\n", synth->AudioDriver().c_str());
    // One note that dies, then the reverb's tail, then nothing.
    Send(*synth, 0x90, 60, 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Send(*synth, 0x80, 60, 0);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    std::printf("    silent:                            %6.2f %%\n", 100 * CpuShareOver(seconds));
    HoldSixteenChords(*synth);
    std::printf("    playing 16 held chords:            %6.2f %%\n", 100 * CpuShareOver(seconds));
}

int HoldAChord(double seconds, const char *driver) {
    SynthOptions options;
    if (driver)
        options.audioDrivers = {driver};
    auto synth = BuiltinSynth::StartPlaying(options);
    if (!synth) {
        std::printf("no audio output starts here\n");
        return 1;
    }
    std::printf("playing on %s for %.0f s\n", synth->AudioDriver().c_str(), seconds);
    Send(*synth, 0xC0, 16); // Organ 1: a steady sound that never decays
    for (int key : {48, 55, 60, 64})
        Send(*synth, 0x90, key, 100);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return 0;
}
} // namespace

int main(int argc, char **argv) {
    double seconds = 10, hold = 0;
    const char *driver = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--hold") == 0)
            hold = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--driver") == 0)
            driver = argv[i + 1];
    }
    if (hold > 0)
        return HoldAChord(hold, driver);
    RenderCost();
    IdleCost(seconds);
    return 0;
}
