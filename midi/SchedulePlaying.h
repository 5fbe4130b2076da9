#pragma once
// What every port does with a schedule, whatever clock it plays on: where
// playing from a point starts, at which frame of an audio clock a message
// leaves, and how playing ends without leaving a note sounding. Nothing here
// allocates or locks, so that an audio or MIDI thread can use all of it.

#include "midi/MidiConstants.h"
#include "midi/Schedule.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

namespace playing {

// The first message that leaves when playing starts at `fromNanoseconds`.
std::size_t FirstMessageFrom(const Schedule &schedule, std::int64_t fromNanoseconds);

// The frame, counted from the one playing began at, nearest to a message
// `nanoseconds` after the point playing began from. Exact integer arithmetic,
// so that an hour-long song drifts by no frame.
std::int64_t FrameAfter(std::int64_t nanoseconds, std::uint32_t sampleRate);
// And back: where in the song a frame that many frames after the start is.
std::int64_t NanosecondsAfter(std::int64_t frames, std::uint32_t sampleRate);

// A song's short message as it leaves: a volume change on a channel that the
// window holds silent becomes a volume of 0.
constexpr std::uint32_t AsHeard(std::uint32_t message, std::uint16_t silencedVolumes) {
    const auto status = static_cast<std::uint8_t>(message);
    const bool volume = (status & midi::kKindMask) == midi::kControlChange &&
                        ((message >> 8) & 0xFF) == midi::kCcVolume;
    if (volume && (silencedVolumes >> (status & midi::kChannelMask) & 1U))
        return message & 0x00FFFFU;
    return message;
}
inline std::uint32_t AsHeard(std::uint32_t message, const PlaybackProgress &progress) {
    return AsHeard(message, progress.silencedVolumes.load(std::memory_order_relaxed));
}

// The notes a schedule (or any sender) has started and not yet ended.
class ScheduleNotes {
  public:
    void Follow(std::uint32_t shortMessage);
    bool Any() const;
    // What ends playing, in the order it leaves: a note-off for every note
    // still sounding, then All Sound Off and Reset All Controllers on each of
    // the sixteen channels. Afterwards nothing counts as sounding.
    template <class Send> void EndAll(Send &&send) {
        ForgetEach([&](int channel, int note) { send(Pack(midi::kNoteOff | channel, note, 0)); });
        for (int channel = 0; channel < midi::kChannels; ++channel) {
            send(Pack(midi::kControlChange | channel, midi::kCcAllSoundOff, 0));
            send(Pack(midi::kControlChange | channel, midi::kCcResetAllControllers, 0));
        }
    }

    // Tells each sounding note, channel by channel, and forgets it.
    template <class Each> void ForgetEach(Each &&each) {
        for (int channel = 0; channel < midi::kChannels; ++channel) {
            for (int note = 0; note < midi::kNotes; ++note)
                if (sounding_[channel].test(note))
                    each(channel, note);
            sounding_[channel].reset();
        }
    }

  private:
    static constexpr std::uint32_t Pack(int status, int data1, int data2) {
        return static_cast<std::uint32_t>(status | data1 << 8 | data2 << 16);
    }
    std::array<std::bitset<midi::kNotes>, midi::kChannels> sounding_{};
};

} // namespace playing
