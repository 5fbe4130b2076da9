#pragma once
// The note that a preview key plays: 12 x octave + key tag + 11, so C of
// octave 4 is note 60. A result outside 0..127 is no note at all (-1).

#include "midi/MidiConstants.h"

constexpr int kNoNote = -1;

constexpr int PreviewNote(int octave, int keyTag) {
    const long long note = 12LL * octave + keyTag + 11;
    return note >= 0 && note < midi::kNotes ? static_cast<int>(note) : kNoNote;
}
