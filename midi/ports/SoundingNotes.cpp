/*
 * Tracks sounding notes through ScheduleNotes by packing each three-byte channel message, and
 * builds the messages that silence everything.
 */
#include "midi/ports/SoundingNotes.h"

void SoundingNotes::Follow(std::span<const std::uint8_t> message) {
    if (message.size() < 3 || !wire::IsChannelMessage(message))
        return;
    // Bytes are packed lowest first, so 0x90 0x3C 0x64 becomes 0x643C90; shorter messages return
    // early above and are never tracked.
    notes_.Follow(static_cast<std::uint32_t>(message[0] | message[1] << 8 | message[2] << 16));
}

bool SoundingNotes::Any() const {
    return notes_.Any();
}

std::vector<std::vector<std::uint8_t>> SoundingNotes::EndAll() {
    std::vector<std::vector<std::uint8_t>> messages;
    notes_.ForgetEach([&](int channel, int note) {
        messages.push_back({static_cast<std::uint8_t>(midi::kNoteOn | channel),
                            static_cast<std::uint8_t>(note), 0});
    });
    // These controllers go to every channel, whether or not any note was tracked there.
    for (int channel = 0; channel < midi::kChannels; ++channel) {
        const auto control = static_cast<std::uint8_t>(midi::kControlChange | channel);
        messages.push_back({control, midi::kCcAllNotesOff, 0});
        messages.push_back({control, midi::kCcAllSoundOff, 0});
    }
    return messages;
}
