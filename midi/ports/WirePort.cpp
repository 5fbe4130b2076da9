#include "midi/ports/WirePort.h"

#include "midi/WireChecks.h"

void WirePort::SendShort(std::uint32_t message) {
    const auto bytes = ShortMessageBytes(message);
    if (!wire::IsChannelMessage(bytes))
        return;
    sounding_.Follow(bytes);
    Put(bytes);
}

void WirePort::SendLong(std::span<const std::uint8_t> sysex) {
    if (wire::IsCompleteSysEx(sysex))
        Put(sysex);
}

void WirePort::Reset() {
    for (const auto &message : sounding_.EndAll())
        Put(message);
}
