#pragma once
// A song with the editor's set-up in place of its own.

#include "gs/ChannelData.h"
#include "song/SmfReader.h"

#include <optional>
#include <string>

namespace song {

// A copy of the song in which each channel's set-up events before its first
// note (bank select, program change, the part NRPNs, volume, expression,
// reverb, chorus and the part settings) give way to the editor's, in the
// messages of the .mid export, as a hardware module needs them: a GS Reset
// at tick 0, then, after the reset's pause at the song's tempo, one message
// a tick, no faster than a MIDI cable carries them, each channel's complete
// before its first note. Where the song has no room for that, whole bars of
// its first time signature go before it (every event shifts but the names,
// tempo, signatures and the like at tick 0), and the notes say so. Resets
// that would undo the set-up are dropped.
//
// A format 1 song's first track is its title's and keeps its name; a
// channel's set-up and name go into the channel's own track (see
// ChannelTracks) or a track added for it. A format 0 song's single track
// carries every set-up and no names. Every other event keeps its bytes
// (written without running status) and its tick, and every track ends with
// an End of Track, also one that the song's lacked. Writing the result again
// with the same set-up gives the same bytes.
struct WrittenSong {
    std::string bytes;
    std::string notes; // UTF-8, what the user should know of the copy; empty for nothing
};
WrittenSong SongWithSetUp(const Song &song, const ChannelBank &channels);

// The same, written atomically: the notes, or none when the file could not
// be written.
std::optional<std::string> WriteSongWithSetUp(const std::string &path, const Song &song,
                                              const ChannelBank &channels);

} // namespace song
