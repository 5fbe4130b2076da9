#pragma once
// Which soundfonts the built-in synthesizer plays, and loading them so that
// a load can be called off halfway through.

#include <fluidsynth.h>

#include <atomic>
#include <string>
#include <vector>

namespace soundfonts {
// The General MIDI base, best first: FluidR3 has the GS drum sets and
// variations at their GS numbers, TimGM6mb is small and always works.
inline const std::vector<std::string> kBases{"/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                             "/usr/share/sounds/sf2/TimGM6mb.sf2",
                                             "/usr/share/sounds/sf2/default-GM.sf2"};
// Laid over the base when it is there: the GS sound-effect variations and the
// SFX drum set that the base lacks.
inline const std::string kGsSupplement = "/usr/share/sounds/sf2/FluidR3_GS.sf2";

// Lets LoadCancellable read files for this synth. Call once, before any load.
void AddCancellableLoader(fluid_settings_t *settings, fluid_synth_t *synth);

// fluid_synth_sfload that stops reading, and fails, soon after `cancelled`
// turns true. Returns the soundfont id or FLUID_FAILED.
int LoadCancellable(fluid_synth_t *synth, const std::string &path,
                    const std::atomic<bool> &cancelled);

// Why a soundfont file cannot be used, in a few words; empty when it looks
// like one (it may still turn out damaged when loaded). Opens nothing but a
// regular file: a FIFO, a device or a socket is refused at once.
std::string FileProblem(const std::string &path);
} // namespace soundfonts
