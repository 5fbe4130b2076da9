#pragma once
// The MIDI inputs a controller keyboard plays into: ALSA ports read through
// RtMidi, and the MIDI outputs of other JACK clients, which the program's own
// JACK input is connected to.
//
// Messages arrive on a thread of the library's (RtMidi's reader, JACK's
// process thread), where nothing may wait: they are put in a lock-free queue
// there and handed on from a thread of BackgroundWork's, which also opens and
// closes the real input, so that a held-up server never holds up the window.

#include "midi/MidiPlatform.h"
#include "midi/ports/RtMidiPort.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BackgroundWork;

// The names of the inputs of one system as they are now, without the
// program's own ports; empty when the system is not there. Never throws.
std::vector<std::string> ListInputPorts(MidiSystem system);

// Opens the named input in the background and returns at once. `receive`
// gets each channel message on the background thread. An input that is not
// there, or goes, simply stays silent.
std::unique_ptr<MidiInput> OpenMidiInput(BackgroundWork &work, MidiSystem system,
                                         std::string name,
                                         std::function<void(std::uint32_t)> receive);
