#include "song/SmfReader.h"

#include "core/AppErrors.h"
#include "core/RegularFile.h"
#include "song/SongMessages.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace song {

namespace {

constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::uint32_t kMinHeaderLength = 6;
constexpr int kMaxNumberBytes = 4;
// The largest delta a four-byte number holds. A song is kept within it, so
// that a writer can always put two events of a track that far apart.
constexpr std::uint32_t kMaxTick = 0x0FFFFFFF;

// What breaks a track; each ends the read of the whole file.
constexpr std::string_view kTruncated = "途中で終わっています";
constexpr std::string_view kLongNumber = "可変長の数が4ﾊﾞｲﾄを越えています";
constexpr std::string_view kNoStatus = "ｽﾃｰﾀｽのないﾃﾞｰﾀがあります";
constexpr std::string_view kBadStatus = "使えないｽﾃｰﾀｽがあります";
constexpr std::string_view kTooLong = "曲が長すぎます";

std::uint32_t Get32(const unsigned char *p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}
std::uint16_t Get16(const unsigned char *p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

std::string Formatted(std::string_view pattern, int number, std::string_view text) {
    std::string out(pattern);
    out.replace(out.find("%d"), 2, std::to_string(number));
    out.replace(out.find("%s"), 2, text);
    return out;
}

// Walks one track chunk's bytes; returns the reason it is broken, or empty.
class TrackParser {
  public:
    explicit TrackParser(SmfTrack &track) : track_(track), data_(track.bytes) {}

    std::string_view Parse() {
        std::uint32_t tick = 0;
        std::uint8_t running = 0;
        // Roughly one event for every three bytes: most are short messages
        // under running status, so one reservation nearly always suffices.
        track_.events.reserve(data_.size() / 3 + 1);
        while (at_ < data_.size()) {
            std::uint32_t delta = 0;
            if (auto problem = Number(delta); !problem.empty())
                return problem;
            if (delta > kMaxTick - tick)
                return kTooLong;
            tick += delta;
            if (at_ >= data_.size())
                return kTruncated;
            SmfEvent event;
            event.tick = tick;
            std::uint8_t status = data_[at_];
            if (status < 0x80) {
                if (running == 0)
                    return kNoStatus;
                status = running;
            } else {
                ++at_;
            }
            event.status = status;
            if (status == kMetaEvent) {
                if (at_ >= data_.size())
                    return kTruncated;
                event.metaType = data_[at_++];
                if (auto problem = Sized(event); !problem.empty())
                    return problem;
                // Meta events and system exclusive cancel running status, as
                // most writers and readers take them to.
                running = 0;
                // A track ends at its End of Track: what the chunk holds after
                // it (padding, left-overs of an editor) is no part of the song,
                // as sequencers play it.
                if (event.metaType == kMetaEndOfTrack) {
                    track_.events.push_back(event);
                    return {};
                }
            } else if (status == 0xF0 || status == 0xF7) {
                if (auto problem = Sized(event); !problem.empty())
                    return problem;
                running = 0;
            } else if (status >= 0xF0) {
                return kBadStatus;
            } else {
                const std::uint32_t size = DataSize(status);
                if (data_.size() - at_ < size)
                    return kTruncated;
                for (std::uint32_t i = 0; i < size; ++i)
                    if (data_[at_ + i] & 0x80)
                        return kNoStatus;
                event.offset = static_cast<std::uint32_t>(at_);
                event.size = size;
                at_ += size;
                running = status;
            }
            track_.events.push_back(event);
        }
        return {};
    }

  private:
    static std::uint32_t DataSize(std::uint8_t status) {
        const std::uint8_t kind = status & 0xF0;
        return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
    }

    std::string_view Number(std::uint32_t &value) {
        value = 0;
        for (int i = 0; i < kMaxNumberBytes; ++i) {
            if (at_ >= data_.size())
                return kTruncated;
            const std::uint8_t b = data_[at_++];
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return {};
        }
        return kLongNumber;
    }

    std::string_view Sized(SmfEvent &event) {
        std::uint32_t size = 0;
        if (auto problem = Number(size); !problem.empty())
            return problem;
        if (data_.size() - at_ < size)
            return kTruncated;
        event.offset = static_cast<std::uint32_t>(at_);
        event.size = size;
        at_ += size;
        return {};
    }

    SmfTrack &track_;
    const std::vector<std::uint8_t> &data_;
    std::size_t at_ = 0;
};

SmfReadResult Refused(std::string message) { return {nullptr, std::move(message)}; }

} // namespace

SmfReadResult ParseSmf(std::string_view text) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t size = text.size();
    if (size < kChunkHeaderSize + kMinHeaderLength || std::memcmp(bytes, "MThd", 4) != 0)
        return Refused(std::string(kNotSmfMessage));
    const std::uint32_t headerLength = Get32(bytes + 4);
    if (headerLength < kMinHeaderLength)
        return Refused(std::string(kNotSmfMessage));
    if (headerLength > size - kChunkHeaderSize)
        return Refused(std::string(kChunkPastEndMessage));
    auto song = std::make_shared<Song>();
    song->format = Get16(bytes + 8);
    const std::uint16_t trackCount = Get16(bytes + 10);
    song->division = Get16(bytes + 12);
    if (song->format == 2)
        return Refused(std::string(kFormat2Message));
    if (song->format > 2 || song->division == 0 || (song->format == 0 && trackCount != 1))
        return Refused(std::string(kNotSmfMessage));
    if (song->IsSmpte() && (song->division & 0xFF) == 0)
        return Refused(std::string(kNotSmfMessage));

    std::size_t at = kChunkHeaderSize + headerLength;
    // Bytes after the last track the header counts are not the song's.
    while (at < size && song->tracks.size() < trackCount) {
        if (size - at < kChunkHeaderSize)
            return Refused(std::string(kChunkPastEndMessage));
        const std::uint32_t length = Get32(bytes + at + 4);
        const bool isTrack = std::memcmp(bytes + at, "MTrk", 4) == 0;
        at += kChunkHeaderSize;
        if (length > size - at) {
            if (isTrack)
                return Refused(Formatted(kTrackBrokenMessage,
                                         static_cast<int>(song->tracks.size()) + 1,
                                         kChunkPastEndMessage));
            return Refused(std::string(kChunkPastEndMessage));
        }
        if (isTrack) {
            SmfTrack &track = song->tracks.emplace_back();
            track.bytes.assign(bytes + at, bytes + at + length);
            if (auto problem = TrackParser(track).Parse(); !problem.empty())
                return Refused(Formatted(kTrackBrokenMessage, static_cast<int>(song->tracks.size()),
                                         problem));
        }
        at += length;
    }
    if (song->tracks.size() != trackCount)
        return Refused(std::string(kTrackCountMessage));
    return {std::move(song), {}};
}

SmfReadResult ReadSmfFile(const std::string &path) {
    const RegularFileRead read = ReadRegularFile(path);
    if (read.status != RegularFileRead::Status::Ok)
        return Refused(FileOpenErrorText(path));
    return ParseSmf(read.bytes);
}

bool IsSongFileName(std::string_view name) {
    std::string lower(name.substr(name.find_last_of('/') + 1));
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.ends_with(".mid") || lower.ends_with(".midi");
}

} // namespace song
