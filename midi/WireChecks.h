#pragma once
// What may go on the wire. A data byte of 0x80 or more would be read as a
// status byte by the receiver and corrupt everything that follows, so the
// real ports drop such messages instead of sending them.

#include "midi/MidiConstants.h"

#include <cstdint>
#include <span>

namespace wire {
// A channel status byte (80..EF) followed only by data bytes.
bool IsChannelMessage(std::span<const std::uint8_t> bytes);
// F0, data bytes only, F7.
bool IsCompleteSysEx(std::span<const std::uint8_t> bytes);
} // namespace wire
