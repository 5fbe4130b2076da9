/*
 * Opens a path without blocking and checks with fstat that it is a regular file. Only then does it
 * read, in 64 KiB chunks, up to a byte limit. Descriptor closes the descriptor on every return.
 */
#include "core/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kChunk = 64 * 1024;

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Stops at end of file or once `limit` bytes are held, and retries a read a signal interrupted.
// Any other read error fails the whole read.
bool ReadUpTo(int fd, std::size_t limit, std::string &bytes) {
    char chunk[kChunk];
    while (bytes.size() < limit) {
        const std::size_t wanted = std::min(kChunk, limit - bytes.size());
        const ssize_t got = ::read(fd, chunk, wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
}

} // namespace

RegularFileRead ReadRegularFile(const std::string &path, std::size_t limit) {
    using Status = RegularFileRead::Status;
    // Without O_NONBLOCK, opening a FIFO waits for a writer that never comes.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return {errno == ENOENT || errno == ENOTDIR ? Status::Missing : Status::NotReadable, {}};
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return {Status::NotReadable, {}};
    RegularFileRead result{Status::Ok, {}};
    if (!ReadUpTo(file.get(), limit, result.bytes))
        return {Status::NotReadable, {}};
    return result;
}
