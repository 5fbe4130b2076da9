#pragma once
// A Standard MIDI File as the song reader keeps it: every track's events with
// their ticks, each event's bytes left where the file had them, so that a
// song can be written back with what the editor did not touch unchanged.

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace song {

inline constexpr std::uint8_t kMetaEvent = 0xFF;
inline constexpr std::uint8_t kMetaTrackName = 0x03;
inline constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
inline constexpr std::uint8_t kMetaTempo = 0x51;
inline constexpr std::uint8_t kMetaTimeSignature = 0x58;

struct SmfEvent {
    std::uint32_t tick = 0;  // from the song's start
    std::uint8_t status = 0; // a channel message's status even under running status; F0, F7 or FF
    std::uint8_t metaType = 0;
    std::uint32_t offset = 0; // of the data in the track's bytes: after the status of a channel
                              // message, after the length of a meta or system exclusive event
    std::uint32_t size = 0;
};

struct SmfTrack {
    std::vector<std::uint8_t> bytes; // the chunk's data as the file had it
    std::vector<SmfEvent> events;    // in file order

    std::span<const std::uint8_t> DataOf(const SmfEvent &event) const {
        return {bytes.data() + event.offset, event.size};
    }
};

struct Song {
    int format = 1;
    std::uint16_t division = 480; // the header's word: ticks per quarter, or SMPTE frames and ticks
    std::vector<SmfTrack> tracks;

    bool IsSmpte() const { return (division & 0x8000) != 0; }
};

// Something the reader put right or left out so that the song could be read.
struct SmfRepair {
    int track = 0;    // counted from 1; 0 when it concerns the whole file
    std::string text; // the line the user is shown, UTF-8, naming the track
};

struct SmfReadResult {
    std::shared_ptr<const Song> song; // null when the file was refused
    std::string message;              // why, UTF-8, when it was
    std::vector<SmfRepair> repairs;   // one per kind and track, in file order
};

// Lenient as players are, where the repair is unambiguous, and each repair
// is named in `repairs`: running status goes on after a meta event or a
// system exclusive message; system common and real-time bytes are skipped
// with their data and keep running status, as real-time bytes do on the
// wire; a track that breaks keeps its events before the break, and a chunk
// cut by the end of the file its whole events; a format 0 file of several
// tracks is read as format 1, and a file of fewer tracks than its header
// counts as the tracks there are. Refused, with a message that says why: no
// header, a format or division that cannot be played, no track, or no
// track of which anything could be read. Unknown chunks are skipped.
// `stop`, when given and set, ends the read before its next chunk (or soon
// within a long track) with no song.
SmfReadResult ParseSmf(std::string_view bytes, const std::atomic<bool> *stop = nullptr);
SmfReadResult ReadSmfFile(const std::string &path, const std::atomic<bool> *stop = nullptr);

// What the window shows after a song needed repairs: a title line and a line
// per repair. Empty when there were none.
std::string RepairReport(const std::vector<SmfRepair> &repairs);

// Whether a file name says it is a song (.mid or .midi, any case).
bool IsSongFileName(std::string_view name);

} // namespace song
