#include "midi/ports/SoundingNotes.h"

#include <algorithm>

void SoundingNotes::Follow(std::span<const std::uint8_t> message) {
    if (message.size() < 3 || !wire::IsChannelMessage(message))
        return;
    const int kind = message[0] & midi::kKindMask;
    const int channel = message[0] & midi::kChannelMask;
    const int note = message[1];
    if (kind == midi::kNoteOn && message[2] > 0)
        sounding_[channel].set(note);
    else if (kind == midi::kNoteOn || kind == midi::kNoteOff)
        sounding_[channel].reset(note);
}

bool SoundingNotes::Any() const {
    return std::any_of(sounding_.begin(), sounding_.end(),
                       [](const auto &notes) { return notes.any(); });
}

std::vector<std::vector<std::uint8_t>> SoundingNotes::EndAll() {
    std::vector<std::vector<std::uint8_t>> messages;
    for (int channel = 0; channel < midi::kChannels; ++channel) {
        const auto noteOn = static_cast<std::uint8_t>(midi::kNoteOn | channel);
        for (int note = 0; note < midi::kNotes; ++note)
            if (sounding_[channel].test(note))
                messages.push_back({noteOn, static_cast<std::uint8_t>(note), 0});
        sounding_[channel].reset();
    }
    for (int channel = 0; channel < midi::kChannels; ++channel) {
        const auto control = static_cast<std::uint8_t>(midi::kControlChange | channel);
        messages.push_back({control, midi::kCcAllNotesOff, 0});
        messages.push_back({control, midi::kCcAllSoundOff, 0});
    }
    return messages;
}
