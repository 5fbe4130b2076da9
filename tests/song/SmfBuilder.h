#pragma once
// Hand-made Standard MIDI Files for the song tests: tracks of raw events,
// each a delta and its bytes exactly as they go into the file, so that a
// test can write running status, odd lengths or a broken chunk on purpose.

#include "song/SmfReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace song_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Number(std::uint32_t v) {
    Bytes groups{static_cast<std::uint8_t>(v & 0x7F)};
    while (v >>= 7)
        groups.insert(groups.begin(), static_cast<std::uint8_t>(0x80 | (v & 0x7F)));
    return groups;
}

class Track {
  public:
    // An event's bytes after its delta, as written (a status byte may be left
    // out for running status).
    Track &At(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
        Append(Number(delta));
        bytes_.insert(bytes_.end(), bytes);
        return *this;
    }
    Track &Meta(std::uint32_t delta, std::uint8_t type, const std::string &data) {
        Append(Number(delta));
        bytes_.push_back(0xFF);
        bytes_.push_back(type);
        Append(Number(static_cast<std::uint32_t>(data.size())));
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }
    Track &Name(const std::string &name) { return Meta(0, 0x03, name); }
    Track &Tempo(std::uint32_t delta, std::uint32_t microsPerQuarter) {
        return Meta(delta, 0x51, {char(microsPerQuarter >> 16), char(microsPerQuarter >> 8),
                                  char(microsPerQuarter)});
    }
    // F0 or F7 with its length; `data` is what follows the length.
    Track &Sysex(std::uint32_t delta, std::uint8_t status, const Bytes &data) {
        Append(Number(delta));
        bytes_.push_back(status);
        Append(Number(static_cast<std::uint32_t>(data.size())));
        Append(data);
        return *this;
    }
    Track &End(std::uint32_t delta = 0) { return At(delta, {0xFF, 0x2F, 0x00}); }
    const Bytes &Body() const { return bytes_; }

  private:
    void Append(const Bytes &more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }
    Bytes bytes_;
};

inline void Put32(std::string &out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(v >> shift));
}
inline void Put16(std::string &out, std::uint32_t v) {
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

inline std::string Chunk(const std::string &type, const Bytes &body) {
    std::string out = type;
    Put32(out, static_cast<std::uint32_t>(body.size()));
    out.append(body.begin(), body.end());
    return out;
}

inline std::string Header(int format, int tracks, std::uint16_t division = 96) {
    std::string out = "MThd";
    Put32(out, 6);
    Put16(out, static_cast<std::uint32_t>(format));
    Put16(out, static_cast<std::uint32_t>(tracks));
    Put16(out, division);
    return out;
}

inline std::string Smf(int format, const std::vector<Track> &tracks, std::uint16_t division = 96) {
    std::string out = Header(format, static_cast<int>(tracks.size()), division);
    for (const Track &track : tracks)
        out += Chunk("MTrk", track.Body());
    return out;
}

inline std::shared_ptr<const song::Song> Read(const std::string &file) {
    auto read = song::ParseSmf(file);
    EXPECT_NE(read.song, nullptr) << read.message;
    return read.song;
}

} // namespace song_test
