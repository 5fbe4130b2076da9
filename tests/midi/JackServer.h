#pragma once
// A private JACK server for a test: jackd with the dummy backend under a name
// of its own, so that it neither needs a sound card nor meets anyone else's
// server. Clients of this process find it through JACK_DEFAULT_SERVER.

#include <string>
#include <sys/types.h>

class JackServer {
  public:
    // Starts jackd and waits until it takes clients; Running() tells whether
    // that worked.
    JackServer();
    ~JackServer();
    JackServer(const JackServer &) = delete;
    JackServer &operator=(const JackServer &) = delete;

    bool Running() const { return running_; }
    const std::string &Name() const { return name_; }

  private:
    bool WaitUntilReady();
    void Stop();

    std::string name_;
    pid_t pid_ = -1;
    bool running_ = false;
};
