#pragma once
// The numbers of the MIDI protocol that the program uses: status bytes,
// controller numbers and the limits of a data byte. Everything that packs,
// checks, writes or reads a MIDI message names them from here.

#include <cstdint>

namespace midi {
// Status bytes: the message kind in the high nibble, the channel in the low.
inline constexpr std::uint8_t kNoteOff = 0x80;
inline constexpr std::uint8_t kNoteOn = 0x90;
inline constexpr std::uint8_t kKeyPressure = 0xA0;
inline constexpr std::uint8_t kControlChange = 0xB0;
inline constexpr std::uint8_t kProgramChange = 0xC0;
inline constexpr std::uint8_t kChannelPressure = 0xD0;
inline constexpr std::uint8_t kPitchBend = 0xE0;
inline constexpr std::uint8_t kSysExStart = 0xF0;
inline constexpr std::uint8_t kSysExEnd = 0xF7;
// System common messages that carry data; the others of F1..FE carry none.
inline constexpr std::uint8_t kTimeCodeQuarterFrame = 0xF1;
inline constexpr std::uint8_t kSongPosition = 0xF2;
inline constexpr std::uint8_t kSongSelect = 0xF3;
inline constexpr std::uint8_t kStatusBit = 0x80;
inline constexpr std::uint8_t kKindMask = 0xF0;
inline constexpr std::uint8_t kChannelMask = 0x0F;

// Controller numbers.
inline constexpr int kCcBankMsb = 0;
inline constexpr int kCcModulation = 1;
inline constexpr int kCcDataEntry = 6;
inline constexpr int kCcDataEntryLsb = 38;
inline constexpr int kCcVolume = 7;
inline constexpr int kCcPan = 10;
inline constexpr int kCcExpression = 11;
inline constexpr int kCcBankLsb = 32;
inline constexpr int kCcSustain = 64;
inline constexpr int kCcReverb = 91;
inline constexpr int kCcChorus = 93;
inline constexpr int kCcNrpnLsb = 98;
inline constexpr int kCcNrpnMsb = 99;
inline constexpr int kCcRpnLsb = 100;
inline constexpr int kCcRpnMsb = 101;
// RPN 7F 7F selects nothing, so a stray data entry changes no parameter.
inline constexpr int kRpnNull = 0x7F;
inline constexpr int kCcAllSoundOff = 120;
inline constexpr int kCcResetAllControllers = 121;
inline constexpr int kCcAllNotesOff = 123;

// A MIDI cable carries 31,250 baud, ten bits to a byte with its start and
// stop bits: every byte of a message takes 320 microseconds, status included.
inline constexpr int kDinBytesPerSecond = 3125;

inline constexpr int kChannels = 16;
inline constexpr int kNotes = 128;
inline constexpr int kDataMax = 127;

// A value for a data byte: values outside 0..127 would read as status bytes
// and corrupt the stream, so they are held to the nearest end.
constexpr int DataByte(int value) {
    return value < 0 ? 0 : value > kDataMax ? kDataMax : value;
}
constexpr bool IsDataByte(int value) {
    return value >= 0 && value <= kDataMax;
}

// The data bytes after a system common or real-time status (F1..FE but F7).
constexpr int SystemDataBytes(std::uint8_t status) {
    switch (status) {
    case kTimeCodeQuarterFrame:
    case kSongSelect:
        return 1;
    case kSongPosition:
        return 2;
    default:
        return 0;
    }
}
} // namespace midi
