#pragma once
// The notes a port has started and not yet ended. An external module may
// ignore the all-notes-off controller, so a reset also ends each of these
// notes one by one.

#include "midi/SchedulePlaying.h"

#include <cstdint>
#include <span>
#include <vector>

#include "midi/WireChecks.h"

class SoundingNotes {
  public:
    // Takes note of a channel message on its way to the wire.
    void Follow(std::span<const std::uint8_t> message);
    bool Any() const;
    // The messages that end every note: a velocity-0 note-on for each note
    // still sounding, then all-notes-off and all-sound-off on all sixteen
    // channels. Afterwards nothing counts as sounding.
    std::vector<std::vector<std::uint8_t>> EndAll();

  private:
    playing::ScheduleNotes notes_;
};
