#pragma once
// The set-up a song gives each of the sixteen parts: the state a GS module is
// in when the channel plays its first note (a channel with no note: at the
// song's end).

#include "gs/ChannelData.h"
#include "song/SmfReader.h"
#include "song/SongEvents.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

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

// How long the editor's set-up holds while the song plays.
enum class EditorSetUp {
    // Until each channel's first note: the song's own set-up before it gives
    // way to the editor's, and from the note on the song plays as written,
    // its bank and program changes, levels, effects and part NRPNs at their
    // time. This is how the song sounds once the set-up is written into it.
    UntilFirstNote,
    // For the whole song: its bank selects, program changes, the part NRPNs,
    // volume, expression, reverb and chorus never pass, so an edited value
    // stays as edited however the song moves it.
    WholeSong,
};

// The song's own events that the editor's set-up replaces, marked track by
// track as `song.tracks[t].events[i]`: the writer leaves them out of the song
// written with the set-up, and a port never sends them. Before each
// channel's first note: its bank select, program change, part NRPNs (with
// the messages that chose them), levels and part settings by controller,
// RPN or GS data set; with the edited values held for the whole song, also
// the bank selects, program changes, part NRPNs and levels after it. GS
// Reset and GM System On go while they would undo the set-up.
// `merged` and `firstNotes` are the song's (MergedEvents, ReadSetUp).
using EventMarks = std::vector<std::vector<bool>>;
EventMarks ReplacedSetUpEvents(const Song &song, const std::vector<EventRef> &merged,
                               const FirstNotes &firstNotes, EditorSetUp hold);

// The same for one system exclusive message (the bytes after F0) that
// passes at merged `position`, for a message the song divides into packets.
bool SetUpReplacesSysex(std::span<const std::uint8_t> sysexData, std::size_t position,
                        const FirstNotes &firstNotes, EditorSetUp hold);

} // namespace song
