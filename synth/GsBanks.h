#pragma once
// Which preset of the loaded soundfonts sounds for a GS part's bank and
// program. A GS module never falls silent for want of a tone: a variation it
// lacks plays its sub-capital tone (the variation rounded down to a multiple
// of 8), then the capital tone of the same program; a drum set it lacks plays
// the Standard set. The CM-64 banks, variation 126 (PCM) and 127 (LA), play
// the nearest General MIDI instrument when the soundfont has no such bank.

#include "gs/Banks.h"

#include <fluidsynth.h>

#include <optional>

struct SoundFontPreset {
    int soundFontId;
    int bank; // as FluidSynth numbers it, the soundfont's bank offset included
    int program;
};

class GsBanks {
  public:
    static constexpr int kDrumBank = 128;
    static constexpr int kCm64Pcm = kCm64PcmVariation;
    static constexpr int kCm64La = kCm64LaVariation;

    explicit GsBanks(fluid_synth_t *synth) : synth_(synth) {}

    // True when a loaded soundfont holds exactly this bank and program.
    bool Holds(int bank, int program) const;
    // The preset a GS module would play, or none when even the fallbacks are
    // missing from every loaded soundfont.
    std::optional<SoundFontPreset> MelodicTone(int variation, int program) const;
    std::optional<SoundFontPreset> DrumSet(int program) const;

  private:
    std::optional<SoundFontPreset> Find(int bank, int program) const;

    fluid_synth_t *synth_;
};
