#pragma once
// The song's events as a sequencer plays them: all tracks merged by tick,
// events at one tick in track order and then in file order, and what a
// module makes of the ones that set a part up.

#include "song/SmfReader.h"

#include <cstdint>
#include <span>
#include <vector>

namespace song {

struct EventRef {
    std::uint32_t tick = 0;
    std::uint32_t track = 0;
    std::uint32_t index = 0; // into the track's events
};

std::vector<EventRef> MergedEvents(const Song &song);

inline const SmfEvent &EventOf(const Song &song, const EventRef &ref) {
    return song.tracks[ref.track].events[ref.index];
}

// A channel message's status: 80..EF.
inline bool IsChannelMessage(const SmfEvent &event) { return event.status >= 0x80 && event.status < 0xF0; }
inline int ChannelOf(const SmfEvent &event) { return event.status & 0x0F; }

// A GS Reset (any device id) or a GM System On, as an F0 event's data (the
// bytes after F0).
bool IsModuleReset(std::span<const std::uint8_t> sysexData);

// A controller of the part set-up the editor decides: bank select, volume,
// expression, reverb, chorus.
bool IsSetUpController(int number);
// An NRPN of the part table's.
bool IsPartNrpn(int msb, int lsb);

// The channel that a format 1 track's first channel message is on, or -1.
int FirstChannelOf(const SmfTrack &track);

} // namespace song
