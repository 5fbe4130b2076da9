#include "midi/ports/QuietProbing.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
thread_local int tProbing = 0;

// The libraries' handlers, as they were before ours went in.
void (*gJackError)(const char *) = nullptr;
void (*gJackInfo)(const char *) = nullptr;

snd_lib_error_handler_t gAlsaError = nullptr;

// alsa-lib's handlers are variadic: the message is formatted here and handed
// on whole. The handler before ours may be alsa-lib's own, or that of another
// copy of this code (the synthesizer's module has one), which is how each
// copy's probing threads stay quiet.
void AlsaMessage(const char *file, int line, const char *function, int error, const char *format,
                 ...) {
    if (tProbing > 0 || !gAlsaError)
        return;
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    gAlsaError(file, line, function, error, "%s", text);
}

void JackError(const char *message) {
    if (tProbing == 0 && gJackError)
        gJackError(message);
}

void JackInfo(const char *message) {
    if (tProbing == 0 && gJackInfo)
        gJackInfo(message);
}

void InstallOnce() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        gJackError = jack_error_callback;
        gJackInfo = jack_info_callback;
        jack_set_error_function(JackError);
        jack_set_info_function(JackInfo);
        gAlsaError = snd_lib_error;
        snd_lib_error_set_handler(AlsaMessage);
    });
}
} // namespace

QuietProbing::QuietProbing() {
    InstallOnce();
    ++tProbing;
}

QuietProbing::~QuietProbing() {
    --tProbing;
}

bool QuietProbing::Active() {
    return tProbing > 0;
}

void KeepJackServerFromStarting() {
    setenv("JACK_NO_START_SERVER", "1", 0);
}
