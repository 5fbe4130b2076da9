#pragma once
// The built-in synthesizer lives in a module of its own (FluidSynth and the
// sound libraries under it are some forty shared libraries), which the
// program loads on the thread that first starts the synthesizer, so that
// none of them delays the window. This is the one function the module
// exports, and the module's file name.

#include "midi/MidiPlatform.h"

#include <atomic>
#include <string>
#include <vector>

struct SynthRequest {
    // The user's own SF2 or SF3 file; empty for the default soundfont.
    std::string soundFont;
    // The audio outputs to try, in order; empty for each the synthesizer knows.
    std::vector<std::string> audioDrivers;
    // Starting gives up soon after this turns true.
    const std::atomic<bool> *cancelled = nullptr;
};

// Starts the synthesizer playing; null, with the reason, when it does not.
// The caller owns the port it returns.
using SynthEntry = MidiPort *(*)(const SynthRequest &request, PortProblem &problem);

inline constexpr const char *kSynthEntryName = "sonvara_start_synth";
inline constexpr const char *kSynthModuleFile = "sonvara-synth.so";
