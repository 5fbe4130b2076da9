#pragma once
// A song played at the frames of an audio clock by a realtime thread (JACK's
// process callback, the synthesizer's audio callback), handed to it by the
// port's thread. The realtime side takes no lock, allocates nothing and makes
// no system call: the song comes over through an atomic, and the port's
// thread frees it only once the realtime thread has let go of it.
//
// Frames are counted on the realtime thread's own clock, which may wrap
// around; each message leaves at the frame nearest its time, counted from the
// frame of the cycle that took the song up, so that no error adds up over
// the song.

#include "midi/Schedule.h"
#include "midi/SchedulePlaying.h"

#include <atomic>
#include <cstdint>
#include <memory>

class FramePlayer {
  public:
    explicit FramePlayer(std::uint32_t sampleRate) : sampleRate_(sampleRate) {}
    // The owner makes sure the realtime thread no longer runs.
    ~FramePlayer() { Discard(true); }
    FramePlayer(const FramePlayer &) = delete;
    FramePlayer &operator=(const FramePlayer &) = delete;

    // ---- The port's thread.
    // Hands a song over; whatever was handed over before must have been let
    // go of (Withdraw, then LetGo).
    void HandOver(std::shared_ptr<const Schedule> schedule, std::int64_t fromNanoseconds,
                  std::shared_ptr<PlaybackProgress> progress);
    bool HandedOver() const { return handedOver_ != nullptr; }
    // Asks the realtime thread to end the song at its next cycle.
    void Withdraw();
    // Once the realtime thread has let go: frees the song and returns true.
    bool LetGo();
    // Gives the song up without the realtime thread letting go. One that has
    // ended for good (its client closed) no longer holds it, and it is freed;
    // one that may still run (a stopped server) may still read it, so it is
    // lost rather than freed under it.
    void Discard(bool realtimeThreadEnded);

    // ---- The realtime thread, once a cycle, in this order.
    // Whether a song is playing or waiting to be taken up or given up.
    bool Busy() const { return playing_ || wanted_.load(std::memory_order_acquire); }
    // Takes up the song the port's thread wants played. A song given up
    // passes what ends it (ScheduleNotes::EndAll) to `send`, packed.
    template <class Send> void BeginCycle(std::uint32_t cycleStart, Send &&send) {
        Playback *wanted = wanted_.load(std::memory_order_acquire);
        if (wanted == playing_)
            return;
        if (playing_) {
            playing_->notes.EndAll(send);
            playing_->progress->finished.store(true, std::memory_order_release);
        }
        playing_ = wanted;
        if (playing_ && !playing_->started) {
            playing_->started = true;
            playing_->startFrame = cycleStart;
        }
        held_.store(playing_, std::memory_order_release);
    }
    // The frame in the cycle at which the next message is due (0 for one
    // that is late), or -1 when none is left.
    std::int64_t NextOffset(std::uint32_t cycleStart) const;
    // The next message as it leaves (see playing::AsHeard).
    TimedMessage Next() const {
        TimedMessage message = playing_->schedule->messages[playing_->next];
        if (message.sysex < 0)
            message.shortMessage = playing::AsHeard(message.shortMessage, *playing_->progress);
        return message;
    }
    const Schedule &Playing() const { return *playing_->schedule; }
    // The next message has left.
    void Advance();
    // Tells how far the song has got.
    void EndCycle(std::uint32_t cycleEnd);

  private:
    struct Playback {
        std::shared_ptr<const Schedule> schedule;
        std::shared_ptr<PlaybackProgress> progress;
        std::int64_t fromNanoseconds = 0;
        // The realtime thread's from here on.
        std::size_t next = 0;
        bool started = false;
        std::uint32_t startFrame = 0;
        playing::ScheduleNotes notes;
    };
    static std::int64_t FramesFrom(std::uint32_t from, std::uint32_t to) {
        return static_cast<std::int32_t>(to - from);
    }

    const std::uint32_t sampleRate_;
    std::unique_ptr<Playback> handedOver_;      // the port's thread's
    std::atomic<Playback *> wanted_{nullptr};   // written by the port's thread
    std::atomic<Playback *> held_{nullptr};     // written by the realtime thread
    Playback *playing_ = nullptr;               // the realtime thread's
    static_assert(std::atomic<Playback *>::is_always_lock_free);
};
