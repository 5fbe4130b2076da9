/*
 * Plays a schedule on its own thread, timing each message against a steady-clock start and handing
 * it to the Deliver callback. Play and Stop both first join any running thread. The thread sleeps
 * on a condition variable until the next message is due or stopping_ is set, and writes its
 * position into the shared PlaybackProgress.
 */
#include "midi/ports/TimedPlayer.h"

#include <pthread.h>
#include <sched.h>

#include <utility>

namespace {
using Clock = std::chrono::steady_clock;

// A busy machine wakes an ordinary thread milliseconds late; the lowest
// realtime priority puts the song ahead of every ordinary thread and behind
// the sound servers'. Without the right to it (no rtprio limit) the thread
// plays as an ordinary one.
void AskForRealtimePriority() {
    sched_param parameter{};
    parameter.sched_priority = sched_get_priority_min(SCHED_FIFO);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameter);
}
} // namespace

TimedPlayer::TimedPlayer(Deliver deliver) : deliver_(std::move(deliver)) {}

TimedPlayer::~TimedPlayer() {
    EndThread();
}

void TimedPlayer::Play(std::shared_ptr<const Schedule> schedule, std::int64_t fromNanoseconds,
                       std::shared_ptr<PlaybackProgress> progress,
                       const std::function<void(std::uint32_t)> &send) {
    Stop(send);
    schedule_ = std::move(schedule);
    progress_ = std::move(progress);
    // A null schedule or progress plays nothing; if there is a progress, it is marked finished at
    // once.
    if (!schedule_ || !progress_) {
        if (progress_)
            progress_->finished = true;
        return;
    }
    progress_->nanoseconds = fromNanoseconds;
    progress_->finished = false;
    stopping_ = false;
    // The thread starts only after schedule_ and progress_ are set and reads them without the
    // mutex; EndThread joins it before resetting them.
    thread_ = std::thread([this, fromNanoseconds] { Run(fromNanoseconds); });
}

void TimedPlayer::Stop(const std::function<void(std::uint32_t)> &send) {
    if (EndThread())
        notes_.EndAll(send);
}

bool TimedPlayer::EndThread() {
    if (!thread_.joinable())
        return false;
    {
        std::lock_guard lock(mutex_);
        // Setting stopping_ under the mutex keeps the wait in Run from missing it between testing
        // the predicate and sleeping.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    progress_->finished = true;
    schedule_.reset();
    progress_.reset();
    return true;
}

// Each message's moment is reckoned from the start, never from the message
// before, so that lateness never adds up.
void TimedPlayer::Run(std::int64_t fromNanoseconds) {
    AskForRealtimePriority();
    const Schedule &schedule = *schedule_;
    PlaybackProgress &progress = *progress_;
    const auto start = Clock::now();
    const auto dueAt = [&](std::int64_t nanoseconds) {
        // Playing from 10 s, a message at 10.5 s falls due 0.5 s after start.
        return start + std::chrono::nanoseconds(nanoseconds - fromNanoseconds);
    };
    std::size_t next = playing::FirstMessageFrom(schedule, fromNanoseconds);
    while (next < schedule.messages.size()) {
        const auto due = dueAt(schedule.messages[next].nanoseconds);
        {
            std::unique_lock lock(mutex_);
            // Waiting at most kProgressStep keeps the position moving: a message 2 s away wakes
            // the thread about forty times to update progress.
            const auto until = std::min(due, Clock::now() + kProgressStep);
            if (wake_.wait_until(lock, until, [this] { return stopping_; }))
                return;
        }
        const auto now = Clock::now();
        // Every message due by now goes out in one burst, so a late wake catches up instead of
        // drifting.
        while (next < schedule.messages.size() && dueAt(schedule.messages[next].nanoseconds) <= now) {
            TimedMessage message = schedule.messages[next++];
            if (message.sysex < 0) {
                // A short message passes through AsHeard with the progress before it goes out, and
                // is followed so that Stop can end what still sounds.
                message.shortMessage = playing::AsHeard(message.shortMessage, progress);
                notes_.Follow(message.shortMessage);
            }
            deliver_(message, schedule);
        }
        progress.nanoseconds.store(
            fromNanoseconds + std::chrono::duration_cast<std::chrono::nanoseconds>(now - start).count(),
            std::memory_order_relaxed);
    }
    // At the end the position becomes the schedule's length, or the start point if that lies
    // beyond it.
    progress.nanoseconds.store(std::max(fromNanoseconds, schedule.lengthNanoseconds),
                               std::memory_order_relaxed);
    progress.finished.store(true, std::memory_order_release);
}
