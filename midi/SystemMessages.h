#pragma once
// The system exclusive messages of the reset menu. Every one is followed by a
// 50 ms pause before anything else is sent (see PausesAfter).

#include "midi/MidiConstants.h"

#include <array>
#include <cstdint>
#include <span>
#include <tuple>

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

// A GS data set (DT1) of one byte: F0 41 10 42 12, the three address bytes,
// the data, the Roland checksum and F7.
inline constexpr std::uint8_t kRoland = 0x41;
inline constexpr std::uint8_t kGsModel = 0x42;
inline constexpr std::uint8_t kDataSet = 0x12;
using GsAddress = std::array<std::uint8_t, 3>;
using GsDataSetMessage = std::array<std::uint8_t, 11>;

// The byte that brings the sum of the address and data bytes to a multiple of 128.
constexpr std::uint8_t RolandChecksum(GsAddress address, std::uint8_t data) {
    int sum = data;
    for (std::uint8_t byte : address)
        sum += byte;
    return static_cast<std::uint8_t>((0x80 - sum % 0x80) % 0x80);
}

constexpr GsDataSetMessage GsDataSet(GsAddress address, std::uint8_t data) {
    return {midi::kSysExStart, kRoland,    kGsDeviceId, kGsModel, kDataSet,
            address[0],        address[1], address[2],  data,     RolandChecksum(address, data),
            midi::kSysExEnd};
}

// The patch part parameters live at 40 1x yy, where block x is not the
// channel's index: block 0 is part 10, the drum part on channel 10, blocks
// 1..9 are parts 1..9 and blocks A..F parts 11..16.
inline constexpr std::uint8_t kPartBlockBase = 0x10;
constexpr std::uint8_t GsPartBlock(int channel) {
    const int block = channel < 9 ? channel + 1 : channel == 9 ? 0 : channel;
    return static_cast<std::uint8_t>(kPartBlockBase | block);
}
constexpr GsAddress GsPartAddress(int channel, std::uint8_t parameter) {
    return {0x40, GsPartBlock(channel), parameter};
}
// The channel (0..15) of a part block, -1 for a byte that is none.
constexpr int ChannelOfGsPartBlock(std::uint8_t block) {
    if ((block & 0xF0) != kPartBlockBase)
        return -1;
    const int x = block & 0x0F;
    return x == 0 ? 9 : x <= 9 ? x - 1 : x;
}

// A GS data set of one byte to a part's block (F0 41 dev 42 12 40 1x yy vv
// sum F7): a single part setting, such as the key shift.
constexpr bool IsPartDataSet(std::span<const std::uint8_t> message) {
    return message.size() == std::tuple_size_v<GsDataSetMessage> &&
           message[0] == midi::kSysExStart && message[1] == kRoland && message[3] == kGsModel &&
           message[4] == kDataSet && message[5] == 0x40 && ChannelOfGsPartBlock(message[6]) >= 0 &&
           message[10] == midi::kSysExEnd;
}

// Whether what is sent after a system exclusive message waits for the pause.
// A reset takes the module about 50 ms to carry out, and a message this
// program does not know may take as long. A single part setting takes effect
// as a controller does; pausing after each would hold the sixteen parts'
// settings, sent whole, and everything after them for seconds.
constexpr bool PausesAfter(std::span<const std::uint8_t> message) {
    return !IsPartDataSet(message);
}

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
