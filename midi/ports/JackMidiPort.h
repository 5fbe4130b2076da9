#pragma once
// A MIDI output port of JACK, written by the program's own client.
//
// JACK moves MIDI in process cycles, and a message reaches the receiving port
// at the frame where the sender puts it in a cycle's buffer. So the pause after
// a system exclusive message is kept here, in frames: nothing else is placed
// less than the pause after the frame that the message went out at, whatever
// the cycle length and however the sending thread is scheduled. A cycle whose
// buffer is full leaves the rest for the next cycle instead of dropping it.

#include "midi/MidiPlatform.h"

#include <memory>
#include <string>
#include <vector>

// The MIDI inputs of the running JACK server, by full name; empty when none
// runs. Never starts a server, never throws.
std::vector<std::string> ListJackMidiInputs();
// The MIDI outputs of the running JACK server, likewise.
std::vector<std::string> ListJackMidiOutputs();

// A port connected to the JACK MIDI input of that full name. Null when no
// server runs, the input is gone or the connection is refused.
std::unique_ptr<MidiPort> OpenJackMidiPort(const std::string &destination);
