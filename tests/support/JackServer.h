#pragma once
// A private JACK server for a test: jackd with the dummy backend (48 kHz,
// 1024-frame periods) under a name of its own, so that it neither needs a
// sound card nor meets anyone else's server. Clients of this process find it
// through JACK_DEFAULT_SERVER.
//
// The name is fixed per test binary: JACK has eight registry slots and hands
// a dead server's slot back only to a server of the same name, so names that
// change from run to run would use the slots up after a few killed runs.
// SONVARA_TEST_JACK_TAG, when set, is appended, so that two checkouts can run
// their suites on one machine at the same time.

#include <string>
#include <sys/types.h>

class JackServer {
  public:
    // Starts jackd and waits until it takes clients; Running() tells whether
    // that worked. It does not when a server of the same name already runs.
    JackServer();

    // "sonvara-" and the test binary's name, then "-" and the tag if one is set.
    static std::string FixedName();

    // Ends jackd at once, as a crash would, leaving its registry slot behind.
    void Kill();
    // Stops jackd where it is (SIGSTOP), as a debugger or a frozen machine
    // would, and lets it go on again; its clients wait meanwhile.
    void Pause();
    void Resume();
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
