#include "files/SafeFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr mode_t kNewFileMode = 0666; // narrowed by the umask, as fopen does
constexpr mode_t kPermissionBits = 07777;
constexpr int kTempNameAttempts = 100;
constexpr int kMaxLinkHops = 40; // as the kernel allows when it follows links
// Room for the dot and the random suffix within the usual 255-byte name limit.
constexpr std::size_t kMaxTempBaseLength = 200;

std::optional<std::string> LinkText(const std::string &link, off_t sizeHint) {
    std::string text(static_cast<std::size_t>(std::max<off_t>(sizeHint, PATH_MAX)) + 1, '\0');
    const ssize_t length = ::readlink(link.c_str(), text.data(), text.size());
    if (length < 0 || static_cast<std::size_t>(length) >= text.size())
        return std::nullopt;
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The file that a write to `path` really changes: symbolic links are
// followed, also to a file that does not exist yet, so that the links stay
// in place. None for a chain of links that does not end.
std::optional<std::string> ResolveTarget(const std::string &path) {
    std::string current = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        const std::optional<std::string> target = LinkText(current, info.st_size);
        if (!target)
            return std::nullopt;
        // A relative link is read from the folder that holds the link.
        current = target->starts_with('/') ? *target
                                           : (fs::path(current).parent_path() / *target).string();
    }
    return std::nullopt;
}

std::string RandomSuffix() {
    static std::mt19937 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string suffix;
    for (int i = 0; i < 8; ++i)
        suffix += kDigits[generator() % 16];
    return suffix;
}

// A temporary file that is removed again unless it has been renamed away.
class TempFile {
  public:
    TempFile(const std::string &target, mode_t mode) {
        const fs::path targetPath(target);
        const std::string base = targetPath.filename().string().substr(0, kMaxTempBaseLength);
        for (int attempt = 0; attempt < kTempNameAttempts && fd_ < 0; ++attempt) {
            // The leading dot keeps a left-over file out of the template menu.
            path_ =
                (targetPath.parent_path() / ("." + base + "." + RandomSuffix() + ".tmp")).string();
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd_ < 0 && errno != EEXIST)
                break;
        }
    }
    ~TempFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!renamed_ && fd_ != kNeverOpened)
            ::unlink(path_.c_str());
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }

    // close() can report a write that failed late, so its result counts.
    bool Close() {
        const int fd = fd_;
        fd_ = kClosed;
        return ::close(fd) == 0;
    }

    bool RenameTo(const std::string &target) {
        renamed_ = ::rename(path_.c_str(), target.c_str()) == 0;
        return renamed_;
    }

  private:
    static constexpr int kNeverOpened = -1;
    static constexpr int kClosed = -2;
    std::string path_;
    int fd_ = kNeverOpened;
    bool renamed_ = false;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A replaced file keeps its permissions, and its owner where we may keep it.
// The owner goes first because changing it clears the set-id bits.
void TakeOverAttributes(int fd, const struct stat &old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only root or the file's own owner can do this; a failure is harmless.
    }
    ::fchmod(fd, old.st_mode & kPermissionBits);
}

void SyncFolderOf(const std::string &target) {
    const fs::path folder = fs::path(target).parent_path();
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool WriteFileSafely(const std::string &path, std::string_view bytes) {
    const std::optional<std::string> resolved = ResolveTarget(path);
    if (!resolved)
        return false;
    const std::string &target = *resolved;
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    // Renaming over a device or a folder would destroy it instead of writing
    // to it, and a file the user made read-only is not ours to replace.
    if (replacing && (!S_ISREG(old.st_mode) || ::access(target.c_str(), W_OK) != 0))
        return false;

    TempFile temp(target, kNewFileMode);
    if (!temp.IsOpen())
        return false;
    if (replacing)
        TakeOverAttributes(temp.Descriptor(), old);
    if (!WriteAll(temp.Descriptor(), bytes) || ::fsync(temp.Descriptor()) != 0 || !temp.Close())
        return false;
    if (!temp.RenameTo(target))
        return false;
    SyncFolderOf(target);
    return true;
}

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}
