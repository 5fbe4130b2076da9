/*
 * Unpacks a short message, with the status in the low byte and the data bytes above it, into the
 * bytes sent on the wire. Program change and channel pressure carry one data byte and are two
 * bytes long; every other kind is three.
 */
#include "midi/MidiPlatform.h"

#include "midi/MidiConstants.h"

std::size_t ShortMessageSize(std::uint32_t message) {
    const int kind = message & midi::kKindMask;
    return kind == midi::kProgramChange || kind == midi::kChannelPressure ? 2 : 3;
}

ShortMessageWire ShortMessageOnWire(std::uint32_t message) {
    return {{static_cast<std::uint8_t>(message & 0xFF),
             static_cast<std::uint8_t>((message >> 8) & 0xFF),
             static_cast<std::uint8_t>((message >> 16) & 0xFF)},
            ShortMessageSize(message)};
}

std::vector<std::uint8_t> ShortMessageBytes(std::uint32_t message) {
    const auto wire = ShortMessageOnWire(message);
    return {wire.bytes.begin(), wire.bytes.begin() + wire.size};
}
