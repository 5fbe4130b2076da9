#pragma once
// A Standard MIDI File as the song reader keeps it: every track's events with
// their ticks, each event's bytes left where the file had them, so that a
// song can be written back with what the editor did not touch unchanged.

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
    std::uint32_t tick = 0;   // from the song's start
    std::uint8_t status = 0;  // a channel message's status even under running status; F0, F7 or FF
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

struct SmfReadResult {
    std::shared_ptr<const Song> song; // null when the file was refused
    std::string message;              // why, UTF-8, when it was
};

// Strict: a bad header, format 2, a chunk or event running past the end, a
// number of more than four bytes or a data byte where a status belongs is
// refused with a message that says where. Unknown chunks are skipped.
SmfReadResult ParseSmf(std::string_view bytes);
SmfReadResult ReadSmfFile(const std::string &path);

// Whether a file name says it is a song (.mid or .midi, any case).
bool IsSongFileName(std::string_view name);

} // namespace song
