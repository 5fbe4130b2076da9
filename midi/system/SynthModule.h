#pragma once
// Finds and loads the built-in synthesizer's module (see midi/SynthEntry.h).

#include "midi/SynthEntry.h"

#include <string>

// The module's entry, loaded once for the whole run; null when no module
// loads, and `problem` then says why. Safe to call from any thread; the
// first call loads the sound libraries and takes a while.
SynthEntry LoadSynthEntry(std::string &problem);
