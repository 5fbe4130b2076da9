#pragma once
// A private PulseAudio server for a test: a null sink behind a socket in a
// folder of its own, so that it needs no sound card and meets no one else's
// server. Clients of this process find it through PULSE_SERVER, which is set
// before any thread of the test can read the environment.

#include <string>
#include <sys/types.h>

class PulseServer {
  public:
    // Starts pulseaudio and waits until its socket is there; Running() tells
    // whether that worked (no pulseaudio installed, say).
    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer &) = delete;
    PulseServer &operator=(const PulseServer &) = delete;

    bool Running() const { return running_; }
    // Stops the server where it is (SIGSTOP) and lets it go on again.
    void Pause();
    void Resume();

  private:
    std::string folder_;
    pid_t pid_ = -1;
    bool running_ = false;
};
