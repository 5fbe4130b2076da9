/*
 * Finds where playing from a given point starts in a schedule, converts between song nanoseconds
 * and audio frames, and tracks which notes a stream of short messages has left sounding. The
 * conversions share one rounded integer scaling, and ScheduleNotes keeps one bitset of notes per
 * channel, which Follow updates and EndAll later turns into note-offs.
 */
#include "midi/SchedulePlaying.h"

#include <algorithm>

namespace playing {
namespace {
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// a * b / c to the nearest integer, without the overflow of a * b.
std::int64_t ScaleRounded(std::int64_t a, std::int64_t b, std::int64_t c) {
    // The product is taken in 128 bits so it cannot overflow before the division. For example,
    // FrameAfter(1'000'000, 44100) gives 44'100'000'000 plus half of 1e9, divided by 1e9: 44, the
    // nearest frame to 44.1.
    const auto product = static_cast<__int128>(a) * b;
    const auto half = static_cast<__int128>(c / 2);
    // Integer division truncates toward zero, so half is subtracted from a negative product to
    // round it away from zero as well.
    return static_cast<std::int64_t>(product >= 0 ? (product + half) / c : (product - half) / c);
}
} // namespace

std::size_t FirstMessageFrom(const Schedule &schedule, std::int64_t fromNanoseconds) {
    const auto first = std::lower_bound(
        schedule.messages.begin(), schedule.messages.end(), fromNanoseconds,
        [](const TimedMessage &message, std::int64_t time) { return message.nanoseconds < time; });
    // The first message at or after the time, so one exactly at fromNanoseconds is played; the
    // size when none is left.
    return static_cast<std::size_t>(first - schedule.messages.begin());
}

std::int64_t FrameAfter(std::int64_t nanoseconds, std::uint32_t sampleRate) {
    return ScaleRounded(nanoseconds, sampleRate, kNanosecondsPerSecond);
}

std::int64_t NanosecondsAfter(std::int64_t frames, std::uint32_t sampleRate) {
    return ScaleRounded(frames, kNanosecondsPerSecond, sampleRate);
}

void ScheduleNotes::Follow(std::uint32_t shortMessage) {
    const int status = shortMessage & 0xFF;
    const int kind = status & midi::kKindMask;
    const int channel = status & midi::kChannelMask;
    const int note = (shortMessage >> 8) & 0x7F;
    const int velocity = (shortMessage >> 16) & 0x7F;
    // A note-on with velocity 0 ends the note, as a note-off does.
    if (kind == midi::kNoteOn && velocity > 0)
        sounding_[channel].set(note);
    else if (kind == midi::kNoteOn || kind == midi::kNoteOff)
        sounding_[channel].reset(note);
}

bool ScheduleNotes::Any() const {
    return std::any_of(sounding_.begin(), sounding_.end(),
                       [](const auto &notes) { return notes.any(); });
}

} // namespace playing
