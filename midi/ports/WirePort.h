#pragma once
// A port that puts bytes on a real wire. Only well-formed messages go out, so
// that a stray status bit cannot corrupt what the receiver reads next, and a
// reset ends every note that the port started as well as all sixteen
// channels, since an external module may ignore all-notes-off.
//
// A schedule plays from a timer thread (TimedPlayer) that puts each message
// on the wire as it falls due, between the messages sent meanwhile; a port
// with a clock of its own (JACK) plays it there instead.

#include "midi/MidiPlatform.h"
#include "midi/ports/SoundingNotes.h"
#include "midi/ports/TimedPlayer.h"

#include <cstdint>
#include <mutex>
#include <span>

class WirePort : public MidiPort {
  public:
    WirePort();
    void SendShort(std::uint32_t message) final;
    void SendLong(std::span<const std::uint8_t> sysex) final;
    void Reset() final;
    void Play(std::shared_ptr<const Schedule> schedule, std::int64_t fromNanoseconds,
              std::shared_ptr<PlaybackProgress> progress) override;
    void StopPlaying() override;

  protected:
    // One complete message, already checked. Never called by two threads at once.
    virtual void Put(std::span<const std::uint8_t> bytes) = 0;
    // The timer thread calls Put, so a port whose Put goes before this base
    // does calls StopPlaying in its own destructor.

  private:
    std::mutex wire_; // the timer thread and the sending thread take turns
    SoundingNotes sounding_;
    TimedPlayer player_;
};
