/*
 * Starts a program with posix_spawnp, its standard input read from /dev/null and its standard
 * output and error both written to a truncated log file, under an environment that EnvironmentWith
 * builds from this process's own. Running reaps the child without blocking and sets pid_ to -1
 * once it is collected; Stop sends SIGTERM, polls Running every kPollInterval for up to
 * kTermGrace, then sends SIGKILL and waits. The destructor calls Stop, and a pid_ of -1 means
 * there is nothing to stop.
 */
#include "ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {
using namespace std::chrono_literals;
// A Qt program ends on SIGTERM at once; a program that has hung in its start-up
// is not worth waiting for longer than this.
constexpr auto kTermGrace = 2s;
constexpr auto kPollInterval = 2ms;

// The pointers lead into `strings`, so those must outlive the result and must not be resized; the
// trailing null ends the list, as argv and envp require.
std::vector<char *> Pointers(std::vector<std::string> &strings) {
    std::vector<char *> pointers;
    for (std::string &text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// With no '=' in the text, find gives npos and the whole text counts as the name.
std::string NameOf(const std::string &assignment) {
    return assignment.substr(0, assignment.find('='));
}
} // namespace

// An inherited entry is dropped when any override shares its name, and the overrides go at the end
// in their given order: environ {"A=0", "B=2"} with {"A=1"} gives {"B=2", "A=1"}.
std::vector<std::string> EnvironmentWith(const std::vector<std::string> &overrides) {
    std::vector<std::string> result;
    for (char **entry = environ; *entry; ++entry) {
        const std::string assignment = *entry;
        bool replaced = false;
        for (const std::string &override : overrides)
            replaced = replaced || NameOf(override) == NameOf(assignment);
        if (!replaced)
            result.push_back(assignment);
    }
    result.insert(result.end(), overrides.begin(), overrides.end());
    return result;
}

ChildProcess::ChildProcess(const std::vector<std::string> &argv,
                           const std::vector<std::string> &environment,
                           const std::string &logFile) {
    // Copies, because Pointers needs writable strings.
    std::vector<std::string> arguments = argv;
    std::vector<std::string> variables = environment;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // It comes after the open, since file actions run in order and stderr must take the log file's
    // descriptor.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The temporary pointer vectors last until the end of this full expression, which covers the
    // call.
    const int failed = posix_spawnp(&pid_, arguments.front().c_str(), &actions, nullptr,
                                    Pointers(arguments).data(), Pointers(variables).data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number instead of setting errno.
    if (failed != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + argv.front() + ": " + std::strerror(failed));
    }
}

ChildProcess::~ChildProcess() {
    Stop();
}

bool ChildProcess::Running() {
    // WNOHANG returns 0 while the child runs and its pid once it has exited and been reaped; the
    // pid may then be reused, so it is never signalled again.
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_)
        pid_ = -1;
    return pid_ > 0;
}

void ChildProcess::Stop() {
    if (!Running())
        return;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kTermGrace;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!Running())
            return;
        std::this_thread::sleep_for(kPollInterval);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}
