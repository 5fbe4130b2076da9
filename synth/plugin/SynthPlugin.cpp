/*
 * Exported with C linkage and default visibility: copies the request's soundfont, drivers and
 * cancel flag into synth options and hands the started port's ownership to the caller.
 */
#include "midi/SynthEntry.h"
#include "synth/BuiltinSynth.h"

// Checked against the type the program calls it through.
extern "C" __attribute__((visibility("default"))) MidiPort *
sonvara_start_synth(const SynthRequest &request, PortProblem &problem) {
    SynthOptions options;
    options.soundFont = request.soundFont;
    options.audioDrivers = request.audioDrivers;
    options.cancelled = request.cancelled;
    return BuiltinSynth::StartPlaying(options, &problem).release();
}

static_assert(std::is_same_v<decltype(&sonvara_start_synth), SynthEntry>);
