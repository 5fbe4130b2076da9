#pragma once
// What may go on the wire. A data byte of 0x80 or more would be read as a
// status byte by the receiver and corrupt everything that follows, so the
// real ports drop such messages instead of sending them.

#include <cstdint>
#include <span>

namespace wire {
constexpr std::uint8_t kSysExStart = 0xF0;
constexpr std::uint8_t kSysExEnd = 0xF7;
constexpr std::uint8_t kStatusBit = 0x80;
constexpr std::uint8_t kKindMask = 0xF0;
constexpr std::uint8_t kChannelMask = 0x0F;
constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kKeyPressure = 0xA0;
constexpr std::uint8_t kControlChange = 0xB0;
constexpr std::uint8_t kProgramChange = 0xC0;
constexpr std::uint8_t kChannelPressure = 0xD0;
constexpr std::uint8_t kPitchBend = 0xE0;
constexpr std::uint8_t kAllSoundOff = 120;
constexpr std::uint8_t kAllNotesOff = 123;
constexpr int kChannels = 16;
constexpr int kNotes = 128;

// A channel status byte (80..EF) followed only by data bytes.
bool IsChannelMessage(std::span<const std::uint8_t> bytes);
// F0, data bytes only, F7.
bool IsCompleteSysEx(std::span<const std::uint8_t> bytes);
} // namespace wire
