#include "midi/ports/QuietProbing.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
thread_local int tProbing = 0;

// The libraries' own handlers, as they were before ours went in.
void (*gJackError)(const char *) = nullptr;
void (*gJackInfo)(const char *) = nullptr;

// alsa-lib's default handler is variadic and cannot be handed our arguments,
// so its line is printed here the way it prints it.
void AlsaMessage(const char *file, int line, const char *function, int error, const char *format,
                 ...) {
    if (tProbing > 0)
        return;
    std::fprintf(stderr, "ALSA lib %s:%i:(%s) ", file, line, function);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    if (error != 0)
        std::fprintf(stderr, ": %s", snd_strerror(error));
    std::fputc('\n', stderr);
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
