/*
 * Silences alsa-lib, JACK and FluidSynth while an object lives. The constructor saves each
 * library's current handler and installs an empty one, and the destructor puts the saved handlers
 * back in reverse order.
 */
#include "QuietProbing.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <cstdlib>

namespace {
// Matches alsa-lib's variadic handler type and ignores every argument.
void SilentAlsa(const char *, int, const char *, int, const char *, ...) {}
void SilentJack(const char *) {}
void SilentFluid(int, const char *, void *) {}
} // namespace

QuietProbing::QuietProbing()
    : alsaError_(snd_lib_error), jackError_(jack_error_callback), jackInfo_(jack_info_callback),
      fluidError_(fluid_set_log_function(FLUID_ERR, SilentFluid, nullptr)),
      fluidWarning_(fluid_set_log_function(FLUID_WARN, SilentFluid, nullptr)),
      fluidInfo_(fluid_set_log_function(FLUID_INFO, SilentFluid, nullptr)) {
    snd_lib_error_set_handler(SilentAlsa);
    jack_set_error_function(SilentJack);
    jack_set_info_function(SilentJack);
}

QuietProbing::~QuietProbing() {
    fluid_set_log_function(FLUID_INFO, fluidInfo_, nullptr);
    fluid_set_log_function(FLUID_WARN, fluidWarning_, nullptr);
    fluid_set_log_function(FLUID_ERR, fluidError_, nullptr);
    jack_set_info_function(jackInfo_);
    jack_set_error_function(jackError_);
    snd_lib_error_set_handler(alsaError_);
}

void KeepJackServerFromStarting() {
    // An overwrite flag of 0 leaves any value the user has set.
    setenv("JACK_NO_START_SERVER", "1", 0);
}
