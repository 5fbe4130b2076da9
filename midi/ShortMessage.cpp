#include "midi/MidiPlatform.h"

#include "midi/MidiConstants.h"

std::vector<std::uint8_t> ShortMessageBytes(std::uint32_t message) {
    const auto status = static_cast<std::uint8_t>(message & 0xFF);
    const auto data1 = static_cast<std::uint8_t>((message >> 8) & 0xFF);
    const auto data2 = static_cast<std::uint8_t>((message >> 16) & 0xFF);
    const int kind = status & midi::kKindMask;
    if (kind == midi::kProgramChange || kind == midi::kChannelPressure)
        return {status, data1};
    return {status, data1, data2};
}
