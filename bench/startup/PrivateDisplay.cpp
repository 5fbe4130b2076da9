#include "PrivateDisplay.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace {
constexpr int kStartTimeoutMs = 10000;

class Pipe {
  public:
    Pipe() {
        if (::pipe(fds_) != 0)
            throw std::runtime_error("cannot make a pipe for Xvfb");
        ::fcntl(fds_[0], F_SETFD, FD_CLOEXEC); // only the write end goes to the server
    }
    ~Pipe() {
        Close(0);
        Close(1);
    }
    int ReadEnd() const { return fds_[0]; }
    int WriteEnd() const { return fds_[1]; }
    void Close(int end) {
        if (fds_[end] >= 0)
            ::close(fds_[end]);
        fds_[end] = -1;
    }

  private:
    int fds_[2]{-1, -1};
};

// Xvfb writes the display number and a line end once it accepts clients.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd wait{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char byte = 0;
        const ssize_t got = ::read(fd, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || byte == '\n')
            return number;
        number += byte;
    }
    return {};
}
} // namespace

PrivateDisplay::PrivateDisplay(const std::string &logFile) {
    Pipe ready;
    // -displayfd: the server picks a free number itself, so two benchmarks
    // (or a test's Xvfb) never meet on one display.
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(ready.WriteEnd()), "-screen",
                                 "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
        EnvironmentWith({}), logFile);
    ready.Close(1); // so that a server that dies closes the pipe
    const std::string number = ReadDisplayNumber(ready.ReadEnd());
    if (number.empty())
        throw std::runtime_error("Xvfb did not come up; see " + logFile);
    name_ = ":" + number;
}
