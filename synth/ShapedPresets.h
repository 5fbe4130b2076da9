#pragma once
// FluidSynth starts a note's voices itself, zone by zone, and offers no hook
// between a voice's creation and its first sound. To shape each voice by
// its own values (an envelope time against the tone's own time), a loaded
// soundfont is covered by one of ours that offers the same presets: each of
// its presets starts the original's voices and hands them to a shaper before
// they sound.

#include <fluidsynth.h>

#include <span>

class VoiceShaper {
  public:
    virtual ~VoiceShaper() = default;
    // Within the note-on, on the thread that sent it, before any of these
    // voices has been rendered.
    virtual void ShapeVoices(int channel, std::span<fluid_voice_t *const> voices) = 0;
};

// Lays the cover over the soundfont with this id, on top of the stack, so
// that FluidSynth finds its presets first. The shaper must outlive the
// synth. False when FluidSynth refused the cover; the soundfont then plays
// unshaped.
bool CoverWithShapedPresets(fluid_synth_t *synth, int soundFontId, VoiceShaper &shaper);
