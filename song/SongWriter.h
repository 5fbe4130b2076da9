#pragma once
// A song with the editor's set-up in place of its own.

#include "gs/ChannelData.h"
#include "song/SmfReader.h"

#include <string>

namespace song {

// A copy of the song in which each channel's set-up events before its first
// note (bank select, program change, the part NRPNs, volume, expression,
// reverb, chorus) give way to the editor's, as the .mid export writes them:
// a GS Reset at tick 0, then each channel's set-up at tick 0. Resets that
// would undo it are dropped. A format 1 song carries a channel's set-up and
// name in that channel's own track, or in a track added for it; a format 0
// song's single track carries every set-up and no names. Every other event
// stays at its tick with its bytes (written without running status), and
// every track ends with an End of Track, also one that the song's lacked.
std::string SongWithSetUp(const Song &song, const ChannelBank &channels);

// The same, written atomically; false when the file could not be written.
bool WriteSongWithSetUp(const std::string &path, const Song &song, const ChannelBank &channels);

} // namespace song
