#pragma once
// A program the start-up benchmark runs: started with an environment of its
// own, its output sent to a file, and ended however it behaves.

#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess {
  public:
    // Starts `argv[0]` (searched in PATH when it has no "/") with
    // `environment` ("NAME=value" lines) as its whole environment. Throws
    // std::runtime_error when the program cannot be started.
    ChildProcess(const std::vector<std::string> &argv, const std::vector<std::string> &environment,
                 const std::string &logFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // False once it has exited; the exit is collected.
    bool Running();
    // SIGTERM, and SIGKILL for a program that is still there after a while.
    void Stop();

  private:
    pid_t pid_ = -1;
};

// This process's environment with the given "NAME=value" lines in place of
// the variables of the same names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string> &overrides);
