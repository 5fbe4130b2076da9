/*
 * Checks that a byte sequence may go on the wire: a channel message starts with a status byte
 * below F0, a system exclusive message starts with F0 and ends with F7, and in both every other
 * byte has its top bit clear.
 */
#include "midi/WireChecks.h"

#include <algorithm>

namespace wire {
namespace {
bool AllData(std::span<const std::uint8_t> bytes) {
    return std::none_of(bytes.begin(), bytes.end(),
                        [](std::uint8_t byte) { return (byte & midi::kStatusBit) != 0; });
}
} // namespace

bool IsChannelMessage(std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        return false;
    const std::uint8_t status = bytes.front();
    const bool channelStatus = (status & midi::kStatusBit) != 0 && status < midi::kSysExStart;
    return channelStatus && AllData(bytes.subspan(1));
}

bool IsCompleteSysEx(std::span<const std::uint8_t> bytes) {
    // The size check comes first so that the subspan is valid; F0 F7 alone passes, with no data.
    return bytes.size() >= 2 && bytes.front() == midi::kSysExStart &&
           bytes.back() == midi::kSysExEnd && AllData(bytes.subspan(1, bytes.size() - 2));
}
} // namespace wire
