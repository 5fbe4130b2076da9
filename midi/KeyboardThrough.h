#pragma once
// A controller keyboard playing the part being edited: what a player does
// with keys, wheels and the pedal goes to that part's channel, whatever
// channel the keyboard sends on. Everything else the keyboard sends (program
// changes, volume, its own set-up) is dropped, so that it never undoes the
// window's set-up behind its back.
//
// Each note remembers the channel it sounds on: its release goes there, and
// a note still down when the edited channel changes is ended there at once,
// as is the pedal (which goes on holding the new channel while it is down).

#include <cstdint>
#include <vector>

class CMidiOutDevice;

class KeyboardThrough {
  public:
    explicit KeyboardThrough(CMidiOutDevice &device) : device_(device) {}

    // One channel message from the keyboard, packed as MidiPort::SendShort
    // takes it, played on `channel` (0..15).
    void Play(std::uint32_t message, int channel);
    // The edited channel is now `channel`: whatever the keyboard holds on
    // another channel ends there.
    void Follow(int channel);
    // The keyboard is let go of: every held note and the pedal end.
    void EndAll();

  private:
    struct Held {
        int channel;
        int note;
    };
    void EndNotesOffChannel(int keep);
    void SendPedal(int channel, int value);

    CMidiOutDevice &device_;
    std::vector<Held> held_;
    int pedal_ = 0;          // the pedal's last value, 0 while up
    int pedalChannel_ = -1;  // where the pedal is down, -1 while up
};
