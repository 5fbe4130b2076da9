#include "tests/support/JackServer.h"

#include "tests/support/ServerProcess.h"

#include <jack/jack.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>


namespace {
using namespace std::chrono_literals;
constexpr auto kStartTimeout = 10s;
constexpr auto kStopTimeout = 5s;
constexpr auto kPollInterval = 50ms;

void Silent(const char *) {}

// libjack reports each refused client on stderr; while the server starts,
// that is expected. Its handlers stay as they were for the test itself.
bool ServerAnswers(const std::string &name) {
    void (*error)(const char *) = jack_error_callback;
    void (*info)(const char *) = jack_info_callback;
    jack_set_error_function(Silent);
    jack_set_info_function(Silent);
    jack_status_t status{};
    const auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
    jack_client_t *client = jack_client_open("sonvara-wait", options, &status, name.c_str());
    if (client)
        jack_client_close(client);
    jack_set_info_function(info);
    jack_set_error_function(error);
    return client != nullptr;
}

constexpr const char *kTagVariable = "SONVARA_TEST_JACK_TAG";

bool Exited(pid_t pid) {
    return waitpid(pid, nullptr, WNOHANG) == pid;
}
} // namespace

std::string JackServer::FixedName() {
    std::string name = std::string("sonvara-") + program_invocation_short_name;
    const char *tag = std::getenv(kTagVariable);
    if (tag && *tag)
        name += std::string("-") + tag;
    return name;
}

JackServer::JackServer() : name_(FixedName()) {
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    // Its clients would be ours; the other run needs a tag of its own.
    if (ServerAnswers(name_))
        return;

    // -r: no realtime scheduling, which a container or CI runner may refuse.
    // -S: each cycle waits for every client. Without realtime a busy
    // machine wakes a client late, and a server that does not wait drops
    // that client's cycle together with the MIDI it carried.
    // -t: a client that opens while a loaded machine runs other tests may be
    // slow to answer; the default half second would count it as gone.
    std::vector<std::string> args{"jackd", "-n",    name_, "-r",    "-S", "-t",  "10000",
                                  "-d",    "dummy", "-r",  "48000", "-p", "1024"};
    pid_ = StartServerProcess(std::move(args));
    if (pid_ < 0)
        return;
    running_ = WaitUntilReady();
    if (!running_)
        Stop();
}

JackServer::~JackServer() {
    Stop();
}

bool JackServer::WaitUntilReady() {
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ServerAnswers(name_))
            return true;
        if (Exited(pid_)) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return false;
}

void JackServer::Kill() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    running_ = false;
}

void JackServer::Stop() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    while (!Exited(pid_)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    pid_ = -1;
    running_ = false;
}

void JackServer::Pause() {
    if (pid_ > 0)
        kill(pid_, SIGSTOP);
}

void JackServer::Resume() {
    if (pid_ > 0)
        kill(pid_, SIGCONT);
}
