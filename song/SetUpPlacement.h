#pragma once
// When each message of the editor's set-up is played in a song written with
// it: as a hardware module needs them, after the GS Reset's pause and no
// faster than a MIDI cable carries them, every channel's complete before its
// first note. Where the song leaves no room for that, a lead-in of whole bars
// goes before it.

#include "gs/ChannelData.h"
#include "song/SmfReader.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace song {

// Each channel's first note-on in the song as read, or none.
using FirstNoteTicks = std::array<std::optional<std::uint32_t>, kChannelCount>;

struct PlacedMessage {
    std::uint32_t tick = 0; // in the written song, lead-in included
    int channel = 0;
    std::vector<std::uint8_t> bytes; // whole, status byte first
};

struct SetUpPlacement {
    int leadInBars = 0;
    std::uint32_t leadInTicks = 0;
    // The GS Reset at tick 0 is not among them. In tick order, at the pace of
    // a MIDI cable: channels by their first note, those with no note last.
    std::vector<PlacedMessage> messages;
};

SetUpPlacement PlaceSetUp(const Song &song, const ChannelBank &channels,
                          const FirstNoteTicks &firstNotes);

// Whether an event stays at the start when a lead-in goes before the song:
// what describes the song or its track (names, copyright, tempo, time and key
// signature, port) at tick 0 rather than what plays.
bool StaysAtStart(const SmfEvent &event);

} // namespace song
