/*
 * Passes the message's bytes and byte count to the device's long-message call.
 */
#include "ui/form/SystemExclusiveSender.h"

#include "midi/MidiOutDevice.h"

void SystemExclusiveSender::Send(std::span<const std::uint8_t> message) {
    device_.LongMsg(message.data(), static_cast<int>(message.size()));
}
