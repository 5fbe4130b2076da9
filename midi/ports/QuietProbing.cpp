#include "midi/ports/QuietProbing.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>
#include <jack/jack.h>

#include <cstdlib>
#include <mutex>

namespace {
void SilentAlsa(const char *, int, const char *, int, const char *, ...) {}
void SilentJack(const char *) {}
void SilentFluid(int, const char *, void *) {}

// The handlers in place before the first of the instances that are alive.
struct Handlers {
    snd_lib_error_handler_t alsaError;
    void (*jackError)(const char *);
    void (*jackInfo)(const char *);
    fluid_log_function_t fluidError;
    fluid_log_function_t fluidWarning;
    fluid_log_function_t fluidInfo;
};

std::mutex gMutex;
int gInstances = 0;
Handlers gSaved{};
} // namespace

QuietProbing::QuietProbing() {
    std::lock_guard lock(gMutex);
    if (gInstances++ > 0)
        return;
    gSaved.alsaError = snd_lib_error;
    gSaved.jackError = jack_error_callback;
    gSaved.jackInfo = jack_info_callback;
    gSaved.fluidError = fluid_set_log_function(FLUID_ERR, SilentFluid, nullptr);
    gSaved.fluidWarning = fluid_set_log_function(FLUID_WARN, SilentFluid, nullptr);
    gSaved.fluidInfo = fluid_set_log_function(FLUID_INFO, SilentFluid, nullptr);
    snd_lib_error_set_handler(SilentAlsa);
    jack_set_error_function(SilentJack);
    jack_set_info_function(SilentJack);
}

QuietProbing::~QuietProbing() {
    std::lock_guard lock(gMutex);
    if (--gInstances > 0)
        return;
    fluid_set_log_function(FLUID_INFO, gSaved.fluidInfo, nullptr);
    fluid_set_log_function(FLUID_WARN, gSaved.fluidWarning, nullptr);
    fluid_set_log_function(FLUID_ERR, gSaved.fluidError, nullptr);
    jack_set_info_function(gSaved.jackInfo);
    jack_set_error_function(gSaved.jackError);
    snd_lib_error_set_handler(gSaved.alsaError);
}

void KeepJackServerFromStarting() {
    setenv("JACK_NO_START_SERVER", "1", 0);
}
