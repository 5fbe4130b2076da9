#pragma once
// The set-up a song gives each of the sixteen parts: the state a GS module is
// in when the channel plays its first note (a channel with no note: at the
// song's end).

#include "gs/ChannelData.h"
#include "song/SmfReader.h"

#include <array>
#include <cstdint>

namespace song {

// Where each channel's set-up ends: the merged position (see MergedEvents)
// of its first note, or the number of merged events for a channel that has
// none. The writer keeps everything from there on.
using FirstNotes = std::array<std::size_t, kChannelCount>;

struct SongSetUp {
    ChannelBank channels{};
    FirstNotes firstNotes{};
};

SongSetUp ReadSetUp(const Song &song);

// A format 1 song's track for each channel, which names it and carries its
// set-up when the editor's is written: the first track whose channel
// messages are all on that channel, or -1. The first track is never one: its
// name is the song's title. A format 0 song has no channel's track.
std::array<int, kChannelCount> ChannelTracks(const Song &song);
// The same for the song written without the events marked, track by track,
// in `left`: a track shared with another channel's set-up alone is the
// channel's own once that set-up has gone.
std::array<int, kChannelCount> ChannelTracks(const Song &song,
                                             const std::vector<std::vector<bool>> &left);

} // namespace song
