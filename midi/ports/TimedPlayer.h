#pragma once
// Plays a schedule from a thread of its own on the steady clock, for a port
// that delivers each message the moment it is handed over (ALSA). The thread
// sleeps until the next message is due and wakes at once when told to stop;
// it never polls.

#include "midi/Schedule.h"
#include "midi/SchedulePlaying.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TimedPlayer {
  public:
    // Runs on the player's thread for each message as it falls due.
    using Deliver = std::function<void(const TimedMessage &message, const Schedule &schedule)>;
    // Even with nothing due the position moves on this often.
    static constexpr std::chrono::milliseconds kProgressStep{50};

    explicit TimedPlayer(Deliver deliver);
    // Stops without sending anything more.
    ~TimedPlayer();
    TimedPlayer(const TimedPlayer &) = delete;
    TimedPlayer &operator=(const TimedPlayer &) = delete;

    // Stops what plays (see Stop), then plays `schedule` from `fromNanoseconds`.
    void Play(std::shared_ptr<const Schedule> schedule, std::int64_t fromNanoseconds,
              std::shared_ptr<PlaybackProgress> progress, const std::function<void(std::uint32_t)> &send);
    // Ends the thread at once, then sends through `send` what ends playing
    // (ScheduleNotes::EndAll) on the calling thread. Sends nothing when
    // nothing was played since the last stop.
    void Stop(const std::function<void(std::uint32_t)> &send);

  private:
    void Run(std::int64_t fromNanoseconds);
    bool EndThread(); // true when a schedule had been playing

    const Deliver deliver_;
    std::shared_ptr<const Schedule> schedule_;
    std::shared_ptr<PlaybackProgress> progress_;
    playing::ScheduleNotes notes_; // the thread's while it runs
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};
