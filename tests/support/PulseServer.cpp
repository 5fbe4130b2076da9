/*
 * Starts a private pulseaudio for the lifetime of the object. A temporary folder holds its socket,
 * PULSE_SERVER points this process at it, and the constructor polls until the socket appears or
 * the process ends. The destructor kills and reaps the server, clears PULSE_SERVER and deletes the
 * folder; Pause and Resume send SIGSTOP and SIGCONT.
 */
#include "tests/support/PulseServer.h"

#include "tests/support/ServerProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>


namespace {
using namespace std::chrono_literals;
constexpr auto kStartTimeout = 10s;
constexpr auto kPollInterval = 50ms;
} // namespace

PulseServer::PulseServer() {
    // mkdtemp replaces the Xs in place with a unique name; if it fails, nothing starts and
    // Running() stays false.
    char folder[] = "/tmp/sonvara-pulse.XXXXXX";
    if (!mkdtemp(folder))
        return;
    folder_ = folder;
    const std::string socket = folder_ + "/native";
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);

    // Its own home and runtime folder, so that nothing of the user's is read
    // or written; --system=no and no autospawn keep it to this test.
    std::vector<std::string> args{"pulseaudio",
                                  "--daemonize=no",
                                  "--exit-idle-time=-1",
                                  "--use-pid-file=no",
                                  "--disallow-exit",
                                  "-n",
                                  "-L",
                                  "module-null-sink",
                                  "-L",
                                  "module-native-protocol-unix auth-anonymous=1 socket=" + socket};
    // Since the environment list is not empty, the server gets only these variables and none of
    // this process's own.
    pid_ = StartServerProcess(std::move(args), {"HOME=" + folder_, "XDG_RUNTIME_DIR=" + folder_,
                                                "XDG_CONFIG_HOME=" + folder_, "PATH=/usr/bin:/bin"});
    if (pid_ < 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    // Ready means the socket file exists. A process that has already exited is reaped and pid_
    // cleared, so the destructor signals nothing; after ten seconds running_ stays false and the
    // process is left for the destructor.
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(socket)) {
            running_ = true;
            return;
        }
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

PulseServer::~PulseServer() {
    if (pid_ > 0) {
        kill(pid_, SIGCONT);
        kill(pid_, SIGKILL);
        // Reaping the killed server here keeps it from lingering as a zombie for the rest of the
        // test binary.
        waitpid(pid_, nullptr, 0);
    }
    unsetenv("PULSE_SERVER");
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

void PulseServer::Pause() {
    if (pid_ > 0)
        kill(pid_, SIGSTOP);
}

void PulseServer::Resume() {
    if (pid_ > 0)
        kill(pid_, SIGCONT);
}
