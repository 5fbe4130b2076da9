#pragma once
// The system exclusive messages of the reset menu. Every one is followed by a
// 50 ms pause before anything else is sent.

#include "midi/MidiConstants.h"

#include <array>
#include <cstdint>

namespace sysex {
// The device id of the GS messages: 10h, the id a GS module answers to.
inline constexpr std::uint8_t kGsDeviceId = 0x10;
inline constexpr std::array<std::uint8_t, 6> kGmSystemOn{midi::kSysExStart, 0x7E, 0x7F, 0x09, 0x01,
                                                         midi::kSysExEnd};
inline constexpr std::array<std::uint8_t, 11> kGsReset{
    midi::kSysExStart, 0x41, kGsDeviceId, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41,
    midi::kSysExEnd};
// Mode-1; the data byte and the checksum are adjusted for Mode-2.
inline constexpr std::array<std::uint8_t, 11> kSc88Mode{
    midi::kSysExStart, 0x41, kGsDeviceId, 0x42, 0x12, 0x00, 0x00, 0x7F, 0x00, 0x01,
    midi::kSysExEnd};
inline constexpr int kModeDataIndex = 8;
inline constexpr int kModeChecksumIndex = 9;
inline constexpr int kPauseMs = 50;

// The SC-88 system mode message for mode tag 0 (Mode-1) or 1 (Mode-2): the
// tag's low 8 bits are added to the data byte and taken from the checksum.
constexpr std::array<std::uint8_t, 11> Sc88ModeMessage(int tag) {
    auto message = kSc88Mode;
    const auto low = static_cast<std::uint8_t>(tag & 0xFF);
    message[kModeDataIndex] = static_cast<std::uint8_t>(message[kModeDataIndex] + low);
    message[kModeChecksumIndex] = static_cast<std::uint8_t>(message[kModeChecksumIndex] - low);
    return message;
}
} // namespace sysex
