#pragma once
// A port that puts bytes on a real wire. Only well-formed messages go out, so
// that a stray status bit cannot corrupt what the receiver reads next, and a
// reset ends every note that the port started as well as all sixteen
// channels, since an external module may ignore all-notes-off.

#include "midi/MidiPlatform.h"
#include "midi/ports/SoundingNotes.h"

#include <cstdint>
#include <span>

class WirePort : public MidiPort {
  public:
    void SendShort(std::uint32_t message) final;
    void SendLong(std::span<const std::uint8_t> sysex) final;
    void Reset() final;

  protected:
    // One complete message, already checked.
    virtual void Put(std::span<const std::uint8_t> bytes) = 0;

  private:
    SoundingNotes sounding_;
};
