#include "midi/ports/BackgroundWork.h"

#include <algorithm>
#include <utility>

namespace {
using namespace std::chrono_literals;
// Long enough for a port to send its last note-offs to a server that runs.
constexpr auto kStopAtDestruction = 500ms;
} // namespace

BackgroundWork::~BackgroundWork() {
    StopAll(kStopAtDestruction);
}

void BackgroundWork::Start(std::function<void()> job, std::function<void()> stop) {
    auto entry = std::make_shared<Job>();
    entry->stop = std::move(stop);
    std::lock_guard lock(board_->mutex);
    ReapEnded();
    // The thread holds its entry and the board, not the owner: a job let go
    // by StopAll may still end after the owner is gone.
    entry->thread = std::thread([board = board_, entry, job = std::move(job)]() mutable {
        job();
        job = nullptr; // what the job held goes before the owner hears it ended
        std::lock_guard lock(board->mutex);
        entry->ended = true;
        board->endedSignal.notify_all();
    });
    jobs_.push_back(std::move(entry));
}

void BackgroundWork::ReapEnded() {
    auto ended = std::partition(jobs_.begin(), jobs_.end(),
                                [](const std::shared_ptr<Job> &job) { return !job->ended; });
    for (auto job = ended; job != jobs_.end(); ++job)
        (*job)->thread.join();
    jobs_.erase(ended, jobs_.end());
}

bool BackgroundWork::StopAll(std::chrono::milliseconds limit) {
    std::unique_lock lock(board_->mutex);
    for (const auto &job : jobs_)
        if (!job->ended && job->stop)
            std::exchange(job->stop, nullptr)();
    const bool allEnded = board_->endedSignal.wait_for(lock, limit, [this] {
        return std::all_of(jobs_.begin(), jobs_.end(),
                           [](const std::shared_ptr<Job> &job) { return job->ended; });
    });
    ReapEnded();
    for (const auto &job : jobs_)
        job->thread.detach();
    jobs_.clear();
    return allEnded;
}

int BackgroundWork::Running() const {
    std::lock_guard lock(board_->mutex);
    return static_cast<int>(std::count_if(jobs_.begin(), jobs_.end(),
                                          [](const std::shared_ptr<Job> &job) { return !job->ended; }));
}
