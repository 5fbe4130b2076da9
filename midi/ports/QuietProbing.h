#pragma once
// Looking for MIDI ports and audio outputs fails as a matter of course on a
// machine without them (no ALSA sequencer, no JACK server, no sound server),
// and the libraries involved print each failure to the terminal. The program
// reports what it found through the device menu instead, so while a thread
// probes, their messages from that thread are held back.

// Keeps alsa-lib and JACK quiet on the calling thread for its lifetime (the
// synthesizer holds FluidSynth to it too). Instances nest, and other threads go on being heard: the
// libraries' message handlers are replaced once, by handlers that pass a
// message on to the library's own unless the thread that raised it is
// probing.
class QuietProbing {
  public:
    QuietProbing();
    ~QuietProbing();
    QuietProbing(const QuietProbing &) = delete;
    QuietProbing &operator=(const QuietProbing &) = delete;

    // Whether the calling thread is probing now.
    static bool Active();
};

// A JACK client that finds no server would start one (jackd grabbing the
// sound card) unless told not to. Sets JACK_NO_START_SERVER unless the user
// has set it already; call before any other thread starts, since changing
// the environment is not safe while another thread may read it.
void KeepJackServerFromStarting();
