/*
 * Passes a controller keyboard's channel messages to the output device on the edited channel,
 * keeping a list of held notes, each with the channel it sounded on, and the channel where the
 * sustain pedal is down. Play calls Follow before anything else, so a channel change ends notes
 * and moves the pedal before the new message sounds. EndAll releases everything.
 */
#include "midi/KeyboardThrough.h"

#include "midi/MidiConstants.h"
#include "midi/MidiOutDevice.h"

#include <algorithm>

namespace {
// Where a module takes the pedal as down.
constexpr int kPedalDown = 64;

// Takes one data byte of the packed word, held to seven bits. For 0x00403C90, byte 1 gives 0x3C
// (60) and byte 2 gives 0x40 (64).
int DataOf(std::uint32_t message, int byte) {
    return static_cast<int>((message >> (8 * byte)) & 0x7F);
}
} // namespace

void KeyboardThrough::Play(std::uint32_t message, int channel) {
    const int kind = static_cast<int>(message & midi::kKindMask);
    const int data1 = DataOf(message, 1);
    const int data2 = DataOf(message, 2);
    Follow(channel);
    // Searches by note alone. Follow has just ended every note on another channel, so a match is
    // on `channel`.
    const auto held = std::ranges::find(held_, data1, &Held::note);
    switch (kind) {
    case midi::kNoteOn:
        // A note-on with velocity 0 is a release and falls through to the note-off branch.
        if (data2 > 0) {
            // A second press of a key that is down already retriggers it.
            if (held == held_.end())
                held_.push_back({channel, data1});
            device_.NoteOn(channel, data1, data2);
            return;
        }
        [[fallthrough]];
    case midi::kNoteOff:
        // A key whose note a channel change has ended has nothing left to end.
        if (held != held_.end()) {
            device_.NoteOff(held->channel, data1);
            held_.erase(held);
        }
        return;
    case midi::kKeyPressure:
        device_.ShortMsg(midi::kKeyPressure, held != held_.end() ? held->channel : channel, data1,
                         data2);
        return;
    case midi::kControlChange:
        // Only sustain and modulation pass; every other controller is dropped. A pedal value of
        // 100 marks `channel` as held, and 30 clears the mark.
        if (data1 == midi::kCcSustain) {
            SendPedal(channel, data2);
            pedal_ = data2;
            pedalChannel_ = data2 >= kPedalDown ? channel : -1;
        } else if (data1 == midi::kCcModulation) {
            device_.ControlChange(channel, data1, data2);
        }
        return;
    case midi::kChannelPressure:
        // Channel pressure carries one data byte, so the second is sent as 0.
        device_.ShortMsg(midi::kChannelPressure, channel, data1, 0);
        return;
    case midi::kPitchBend:
        device_.ShortMsg(midi::kPitchBend, channel, data1, data2);
        return;
    // Program changes and system messages are dropped here.
    default:
        return;
    }
}

void KeyboardThrough::Follow(int channel) {
    EndNotesOffChannel(channel);
    // The old channel gets the pedal up, and the new channel gets the pedal's last value.
    if (pedalChannel_ >= 0 && pedalChannel_ != channel) {
        SendPedal(pedalChannel_, 0);
        // The foot is still down: the new part is held as the old one was.
        SendPedal(channel, pedal_);
        pedalChannel_ = channel;
    }
}

void KeyboardThrough::EndAll() {
    // Channels run 0..15, so keeping -1 keeps nothing and every held note ends.
    EndNotesOffChannel(-1);
    if (pedalChannel_ >= 0)
        SendPedal(pedalChannel_, 0);
    pedalChannel_ = -1;
    pedal_ = 0;
}

void KeyboardThrough::EndNotesOffChannel(int keep) {
    // Each removed entry first gets its note-off on the channel it sounded on.
    std::erase_if(held_, [this, keep](const Held &held) {
        if (held.channel == keep)
            return false;
        device_.NoteOff(held.channel, held.note);
        return true;
    });
}

void KeyboardThrough::SendPedal(int channel, int value) {
    device_.ControlChange(channel, midi::kCcSustain, value);
}
