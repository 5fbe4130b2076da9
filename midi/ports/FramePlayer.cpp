/*
 * The port's thread builds a Playback, publishes its address through wanted_ and keeps owning it
 * in handedOver_; the realtime thread takes it up in BeginCycle and reports the address it still
 * holds through held_. Withdraw clears wanted_, and LetGo frees the Playback only once held_ shows
 * that the realtime thread has dropped it. Discard frees it or abandons it, depending on whether
 * the realtime thread has ended. On the realtime side, NextOffset, Next and Advance walk the
 * schedule's messages, and EndCycle publishes the position reached and the end.
 */
#include "midi/ports/FramePlayer.h"

#include <utility>

void FramePlayer::HandOver(std::shared_ptr<const Schedule> schedule, std::int64_t fromNanoseconds,
                           std::shared_ptr<PlaybackProgress> progress) {
    auto playback = std::make_unique<Playback>();
    playback->next = playing::FirstMessageFrom(*schedule, fromNanoseconds);
    playback->schedule = std::move(schedule);
    playback->progress = std::move(progress);
    playback->fromNanoseconds = fromNanoseconds;
    playback->progress->nanoseconds = fromNanoseconds;
    playback->progress->finished = false;
    // The release store comes after every field is set, so a realtime thread that acquires wanted_
    // sees a complete Playback.
    wanted_.store(playback.get(), std::memory_order_release);
    handedOver_ = std::move(playback);
}

void FramePlayer::Withdraw() {
    wanted_.store(nullptr, std::memory_order_release);
}

bool FramePlayer::LetGo() {
    if (!handedOver_)
        return true;
    // A non-null held_ means the realtime thread has not yet run the cycle that gives the song up,
    // so it must not be freed yet.
    if (held_.load(std::memory_order_acquire) != nullptr)
        return false;
    handedOver_->progress->finished = true;
    handedOver_.reset();
    return true;
}

void FramePlayer::Discard(bool realtimeThreadEnded) {
    if (!handedOver_)
        return;
    handedOver_->progress->finished = true;
    wanted_.store(nullptr, std::memory_order_release);
    if (!realtimeThreadEnded) {
        (void)handedOver_.release();
        return;
    }
    held_.store(nullptr, std::memory_order_relaxed);
    playing_ = nullptr;
    handedOver_.reset();
}

std::int64_t FramePlayer::NextOffset(std::uint32_t cycleStart) const {
    if (!playing_ || playing_->next >= playing_->schedule->messages.size())
        return -1;
    // For a message at 1.5 s played from 1 s at 48000 Hz, the frame is about 24000 after
    // startFrame; with startFrame 1000 and cycleStart 20000, 19000 frames have passed, so the
    // offset is 5000.
    const std::int64_t frame =
        playing::FrameAfter(
            playing_->schedule->messages[playing_->next].nanoseconds - playing_->fromNanoseconds,
            sampleRate_);
    const std::int64_t offset = frame - FramesFrom(playing_->startFrame, cycleStart);
    // A message already due is sent at the start of the cycle.
    return offset < 0 ? 0 : offset;
}

void FramePlayer::Advance() {
    const TimedMessage message = Next();
    // Only short messages are followed, so that EndAll can end the notes still sounding.
    if (message.sysex < 0)
        playing_->notes.Follow(message.shortMessage);
    ++playing_->next;
}

void FramePlayer::EndCycle(std::uint32_t cycleEnd) {
    if (!playing_)
        return;
    PlaybackProgress &progress = *playing_->progress;
    // A song already marked finished leaves the reported position where it stands.
    if (progress.finished.load(std::memory_order_relaxed))
        return;
    const std::int64_t played =
        playing::NanosecondsAfter(FramesFrom(playing_->startFrame, cycleEnd), sampleRate_);
    progress.nanoseconds.store(playing_->fromNanoseconds + played, std::memory_order_relaxed);
    // The release store marks the end only after the last message has left.
    if (playing_->next >= playing_->schedule->messages.size())
        progress.finished.store(true, std::memory_order_release);
}
