#pragma once
// Shared pieces of the file tests: a scratch folder, whole-file helpers, the
// channels of the worked export example, and a file size limit that makes a
// real write fail part-way.

#include "gs/ChannelData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace files_test {

namespace fs = std::filesystem;

// A fresh folder per test, removed with everything in it afterwards.
class ScratchFolderTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "sonvara-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        // Tests may have shut folders; open them again so that all can go.
        std::error_code ignored;
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto it = fs::recursive_directory_iterator(folder_, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(folder_, ignored);
    }
    std::string PathOf(const std::string &relative) const { return (folder_ / relative).string(); }
    std::vector<std::string> NamesIn(const fs::path &folder) const {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
};

inline std::string ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Root may write where the permission bits say no, so such cases are skipped.
inline bool RunningAsRoot() {
    return ::geteuid() == 0;
}

// While alive, a write that would make any file larger than `limit` bytes
// fails with EFBIG instead of raising SIGXFSZ: a full disk in miniature.
class ScopedFileSizeLimit {
  public:
    explicit ScopedFileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit &) = delete;
    ScopedFileSizeLimit &operator=(const ScopedFileSizeLimit &) = delete;

  private:
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

// Runs `read` on a thread, for a reader that has been handed a FIFO that no
// one writes. A reader that is still waiting for a writer after a few seconds
// is let go (a writer opens and closes at once, which reads as an empty
// file) and nothing is returned, so that the test fails instead of hanging.
template <typename Read>
auto WithoutWaitingOnTheFifo(const std::string &fifo, Read read)
    -> std::optional<decltype(read())> {
    auto result = std::async(std::launch::async, read);
    if (result.wait_for(std::chrono::seconds(3)) == std::future_status::ready)
        return result.get();
    while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    result.get();
    return std::nullopt;
}

// Channel 1 "0A" at the start-up values and channel 3 "0C" with the values
// of the worked export example; the others are unnamed at the defaults.
inline ChannelBank WorkedExampleChannels() {
    ChannelBank channels = DefaultChannelBank();
    SetTrackName(channels[0], "0A");
    TChannelData &third = channels[2];
    SetTrackName(third, "0C");
    third.Volume = 110;
    third.Expression = 90;
    third.Variation = 8;
    third.Map = 1;
    third.Program = 33;
    third.Reverb = 0;
    third.Chorus = 10;
    third.VibRate = 10;
    third.VibDepth = -5;
    third.VibDelay = 63;
    third.Cutoff = -20;
    third.Resonance = 15;
    third.Attack = -64;
    third.Decay = 12;
    third.Release = -3;
    return channels;
}

} // namespace files_test
