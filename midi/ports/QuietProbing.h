#pragma once
// Looking for MIDI ports and audio outputs fails as a matter of course on a
// machine without them (no ALSA sequencer, no JACK server, no sound server),
// and the libraries involved print each failure to the terminal. The program
// reports what it found through the device menu instead, so while it probes,
// their messages are held back.

// Keeps alsa-lib, JACK and FluidSynth quiet for its lifetime and gives them
// their previous message handlers back afterwards. The built-in synthesizer
// starts on a thread of its own while the window may probe a port, so the
// handlers are swapped by the first of overlapping instances and given back
// by the last.
class QuietProbing {
  public:
    QuietProbing();
    ~QuietProbing();
    QuietProbing(const QuietProbing &) = delete;
    QuietProbing &operator=(const QuietProbing &) = delete;
};

// A JACK client that finds no server would start one (jackd grabbing the
// sound card) unless told not to. Sets JACK_NO_START_SERVER unless the user
// has set it already; call before anything touches JACK.
void KeepJackServerFromStarting();
