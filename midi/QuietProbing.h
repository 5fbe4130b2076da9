#pragma once
// Looking for MIDI ports and audio outputs fails as a matter of course on a
// machine without them (no ALSA sequencer, no JACK server, no sound server),
// and the libraries involved print each failure to the terminal. The program
// reports what it found through the device menu instead, so while it probes,
// their messages are held back.

#include <fluidsynth.h>

// Keeps alsa-lib, JACK and FluidSynth quiet for its lifetime and gives them
// their previous message handlers back afterwards. Use on one thread only.
class QuietProbing {
  public:
    QuietProbing();
    ~QuietProbing();
    QuietProbing(const QuietProbing &) = delete;
    QuietProbing &operator=(const QuietProbing &) = delete;

  private:
    // alsa-lib's snd_lib_error_handler_t, spelled out to keep its headers here.
    void (*alsaError_)(const char *, int, const char *, int, const char *, ...);
    void (*jackError_)(const char *);
    void (*jackInfo_)(const char *);
    fluid_log_function_t fluidError_;
    fluid_log_function_t fluidWarning_;
    fluid_log_function_t fluidInfo_;
};

// A JACK client that finds no server would start one (jackd grabbing the
// sound card) unless told not to. Sets JACK_NO_START_SERVER unless the user
// has set it already; call before anything touches JACK.
void KeepJackServerFromStarting();
