/*
 * Sends channel and system exclusive messages to a subclass's Put under one lock and tracks
 * sounding notes so that Reset can end them. Schedules play through a TimedPlayer whose thread
 * calls back into the same senders.
 */
#include "midi/ports/WirePort.h"

#include "midi/WireChecks.h"

WirePort::WirePort()
    : player_([this](const TimedMessage &message, const Schedule &schedule) {
          // A negative sysex index marks a short message; an index beyond the schedule's table is
          // skipped.
          if (message.sysex < 0)
              SendShort(message.shortMessage);
          else if (static_cast<std::size_t>(message.sysex) < schedule.sysex.size())
              SendLong(schedule.sysex[message.sysex]);
      }) {}

void WirePort::SendShort(std::uint32_t message) {
    const auto bytes = ShortMessageBytes(message);
    if (!wire::IsChannelMessage(bytes))
        return;
    // The lock serializes the player thread with direct sends and Reset, so messages never
    // interleave on the wire.
    std::lock_guard lock(wire_);
    sounding_.Follow(bytes);
    Put(bytes);
}

void WirePort::SendLong(std::span<const std::uint8_t> sysex) {
    if (!wire::IsCompleteSysEx(sysex))
        return;
    std::lock_guard lock(wire_);
    Put(sysex);
}

void WirePort::Reset() {
    std::lock_guard lock(wire_);
    for (const auto &message : sounding_.EndAll())
        Put(message);
}

void WirePort::Play(std::shared_ptr<const Schedule> schedule, std::int64_t fromNanoseconds,
                    std::shared_ptr<PlaybackProgress> progress) {
    player_.Play(std::move(schedule), fromNanoseconds, std::move(progress),
                 [this](std::uint32_t message) { SendShort(message); });
}

void WirePort::StopPlaying() {
    player_.Stop([this](std::uint32_t message) { SendShort(message); });
}
