#include "song/SmfReader.h"

#include "core/AppErrors.h"
#include "core/RegularFile.h"
#include "midi/MidiConstants.h"
#include "song/SongMessages.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>

namespace song {

namespace {

constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::uint32_t kMinHeaderLength = 6;
constexpr int kMaxNumberBytes = 4;
// The largest delta a four-byte number holds. A song is kept within it, so
// that a writer can always put two events of a track that far apart.
constexpr std::uint32_t kMaxTick = 0x0FFFFFFF;
// How many events a track is read between looks at the stop flag: a song
// of millions of events in one track still stops within milliseconds.
constexpr std::size_t kEventsBetweenStopChecks = 1 << 16;

// What breaks a track; the track keeps its events before the break.
constexpr std::string_view kTruncated = "途中で終わっています";
constexpr std::string_view kLongNumber = "可変長の数が4ﾊﾞｲﾄを越えています";
constexpr std::string_view kNoStatus = "ｽﾃｰﾀｽのないﾃﾞｰﾀがあります";
constexpr std::string_view kStatusInData = "ﾃﾞｰﾀの途中にｽﾃｰﾀｽがあります";
constexpr std::string_view kTooLong = "曲が長すぎます";
constexpr std::string_view kStopped = "stopped"; // never shown: the read returns no song

std::uint32_t Get32(const unsigned char *p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}
std::uint16_t Get16(const unsigned char *p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

// The pattern with each %d or %s replaced by the next of `values`.
std::string Filled(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out(pattern);
    std::size_t from = 0;
    for (std::string_view value : values) {
        const std::size_t at = std::min(out.find("%d", from), out.find("%s", from));
        out.replace(at, 2, value);
        from = at + value.size();
    }
    return out;
}
std::string Filled(std::string_view pattern, int number) {
    return Filled(pattern, {std::to_string(number)});
}

bool Stopped(const std::atomic<bool> *stop) {
    return stop && stop->load(std::memory_order_relaxed);
}

// How often each repair that can happen at any event was made in one track.
struct TrackRepairs {
    int runningAfterMeta = 0;
    int runningAfterSysex = 0;
    int systemBytesSkipped = 0;
};

// Walks one track chunk's bytes; returns the reason it broke, or empty.
class TrackParser {
  public:
    TrackParser(SmfTrack &track, TrackRepairs &repairs, const std::atomic<bool> *stop)
        : track_(track), data_(track.bytes), repairs_(repairs), stop_(stop) {}

    std::string_view Parse() {
        // Roughly one event for every three bytes: most are short messages
        // under running status, so one reservation nearly always suffices.
        track_.events.reserve(data_.size() / 3 + 1);
        while (at_ < data_.size()) {
            if (track_.events.size() % kEventsBetweenStopChecks == 0 && Stopped(stop_))
                return kStopped;
            SmfEvent event;
            if (auto problem = Delta(event.tick); !problem.empty())
                return problem;
            bool ended = false;
            if (auto problem = Event(event, ended); !problem.empty())
                return problem;
            if (ended)
                break;
        }
        return {};
    }

  private:
    // Why running status was taken up again after an event that does not
    // carry it, as many older sequencers write.
    enum class Interrupted { No, ByMeta, BySysex };

    static std::uint32_t DataSize(std::uint8_t status) {
        const std::uint8_t kind = status & midi::kKindMask;
        return kind == midi::kProgramChange || kind == midi::kChannelPressure ? 1 : 2;
    }

    std::string_view Delta(std::uint32_t &tick) {
        std::uint32_t delta = 0;
        if (auto problem = Number(delta); !problem.empty())
            return problem;
        if (delta > kMaxTick - tick_)
            return kTooLong;
        tick_ += delta;
        tick = tick_;
        return at_ < data_.size() ? std::string_view() : kTruncated;
    }

    // Reads the event at `at_`; `ended` is set at the End of Track, after
    // which what the chunk holds (padding, left-overs of an editor) is no
    // part of the song, as sequencers play it.
    std::string_view Event(SmfEvent &event, bool &ended) {
        std::uint8_t status = data_[at_];
        if (!(status & midi::kStatusBit)) {
            if (auto problem = TakeRunningStatus(status); !problem.empty())
                return problem;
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
            Interrupt(Interrupted::ByMeta);
            ended = event.metaType == kMetaEndOfTrack;
        } else if (status == midi::kSysExStart || status == midi::kSysExEnd) {
            if (auto problem = Sized(event); !problem.empty())
                return problem;
            Interrupt(Interrupted::BySysex);
        } else if (status >= midi::kSysExStart) {
            return SkipSystemMessage(status);
        } else if (auto problem = ChannelData(event); !problem.empty()) {
            return problem;
        }
        track_.events.push_back(event);
        return {};
    }

    std::string_view TakeRunningStatus(std::uint8_t &status) {
        if (running_ == 0)
            return kNoStatus;
        if (interrupted_ == Interrupted::ByMeta)
            ++repairs_.runningAfterMeta;
        else if (interrupted_ == Interrupted::BySysex)
            ++repairs_.runningAfterSysex;
        interrupted_ = Interrupted::No;
        status = running_;
        return {};
    }

    void Interrupt(Interrupted by) {
        if (running_ != 0)
            interrupted_ = by;
    }

    // A system common or real-time message has no place in a file; players
    // skip it, and so running status goes on past it.
    std::string_view SkipSystemMessage(std::uint8_t status) {
        const auto size = static_cast<std::uint32_t>(midi::SystemDataBytes(status));
        if (auto problem = DataBytes(size); !problem.empty())
            return problem;
        at_ += size;
        ++repairs_.systemBytesSkipped;
        return {};
    }

    std::string_view ChannelData(SmfEvent &event) {
        const std::uint32_t size = DataSize(event.status);
        if (auto problem = DataBytes(size); !problem.empty())
            return problem;
        event.offset = static_cast<std::uint32_t>(at_);
        event.size = size;
        at_ += size;
        running_ = event.status;
        interrupted_ = Interrupted::No;
        return {};
    }

    // Whether `size` data bytes follow at `at_`.
    std::string_view DataBytes(std::uint32_t size) const {
        if (data_.size() - at_ < size)
            return kTruncated;
        for (std::uint32_t i = 0; i < size; ++i)
            if (data_[at_ + i] & midi::kStatusBit)
                return kStatusInData;
        return {};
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
    TrackRepairs &repairs_;
    const std::atomic<bool> *stop_;
    std::size_t at_ = 0;
    std::uint32_t tick_ = 0;
    std::uint8_t running_ = 0;
    Interrupted interrupted_ = Interrupted::No;
};

SmfReadResult Refused(std::string message) {
    return {nullptr, std::move(message), {}};
}

struct Header {
    int format = 0;
    std::uint16_t trackCount = 0;
    std::uint16_t division = 0;
    std::size_t length = 0; // of the header chunk's data
};

// Why the file is no song that can be played, or empty.
std::string HeaderProblem(const unsigned char *bytes, std::size_t size, Header &header) {
    if (size < kChunkHeaderSize + kMinHeaderLength || std::memcmp(bytes, "MThd", 4) != 0)
        return std::string(kNotSmfMessage);
    header.length = Get32(bytes + 4);
    if (header.length < kMinHeaderLength)
        return std::string(kNotSmfMessage);
    if (header.length > size - kChunkHeaderSize)
        return std::string(kChunkPastEndMessage);
    header.format = Get16(bytes + 8);
    header.trackCount = Get16(bytes + 10);
    header.division = Get16(bytes + 12);
    if (header.format == 2)
        return std::string(kFormat2Message);
    if (header.format > 2)
        return Filled(kUnknownFormatMessage, header.format);
    const bool smpte = (header.division & 0x8000) != 0;
    if (header.division == 0 || (smpte && (header.division & 0xFF) == 0))
        return std::string(kZeroDivisionMessage);
    return {};
}

// The chunks after the header: the tracks as far as they can be read, and
// what was repaired on the way.
class ChunkReader {
  public:
    ChunkReader(const unsigned char *bytes, std::size_t size, const std::atomic<bool> *stop)
        : bytes_(bytes), size_(size), stop_(stop) {}

    SmfReadResult Read(const Header &header) {
        song_->format = header.format;
        song_->division = header.division;
        std::size_t at = kChunkHeaderSize + header.length;
        // Bytes after the last track the header counts are not the song's;
        // a chunk header cut by the end of the file holds nothing.
        while (size_ - at >= kChunkHeaderSize && song_->tracks.size() < header.trackCount) {
            if (Stopped(stop_))
                return Refused(std::string(kReadStoppedMessage));
            at = Chunk(at);
            if (stopped_)
                return Refused(std::string(kReadStoppedMessage));
        }
        if (auto problem = NothingRead(); !problem.empty())
            return Refused(std::move(problem));
        RepairCounts(header);
        return {std::move(song_), {}, std::move(repairs_)};
    }

  private:
    // Reads the chunk at `at`; returns where the next one starts.
    std::size_t Chunk(std::size_t at) {
        const std::uint32_t length = Get32(bytes_ + at + 4);
        const bool isTrack = std::memcmp(bytes_ + at, "MTrk", 4) == 0;
        at += kChunkHeaderSize;
        const bool cut = length > size_ - at;
        const std::size_t kept = cut ? size_ - at : length;
        if (isTrack)
            Track(bytes_ + at, kept, cut);
        return at + kept;
    }

    void Track(const unsigned char *data, std::size_t size, bool cut) {
        SmfTrack &track = song_->tracks.emplace_back();
        const int number = static_cast<int>(song_->tracks.size());
        track.bytes.assign(data, data + size);
        TrackRepairs counts;
        std::string_view problem = TrackParser(track, counts, stop_).Parse();
        if (problem == kStopped) {
            stopped_ = true;
            return;
        }
        Repair(number, kRunningAfterMetaRepair, counts.runningAfterMeta);
        Repair(number, kRunningAfterSysexRepair, counts.runningAfterSysex);
        Repair(number, kSystemBytesRepair, counts.systemBytesSkipped);
        if (cut && (problem.empty() || problem == kTruncated)) {
            Repair(number, kChunkCutRepair, 1);
            problem = problem.empty() ? problem : kChunkPastEndMessage;
        } else if (!problem.empty()) {
            Repair(number, Filled(kTrackBreakRepair, {problem}), 1);
        }
        if (!problem.empty() && firstBreak_.empty())
            firstBreak_ = Filled(kTrackBrokenMessage, {std::to_string(number), problem});
        if (problem.empty() || !track.events.empty())
            readable_ = true;
    }

    void Repair(int track, std::string_view what, int times) {
        if (times == 0)
            return;
        std::string line = times == 1 ? std::string(what)
                                      : Filled(kRepairCountLine, {what, std::to_string(times)});
        repairs_.push_back({track, Filled(kRepairTrackLine, {std::to_string(track), line})});
    }

    std::string NothingRead() const {
        if (song_->tracks.empty())
            return std::string(kNoTrackMessage);
        return readable_ ? std::string() : firstBreak_;
    }

    void RepairCounts(const Header &header) {
        const auto tracks = static_cast<int>(song_->tracks.size());
        if (tracks < header.trackCount)
            repairs_.push_back({0, Filled(kMissingTracksRepair, {std::to_string(header.trackCount),
                                                                 std::to_string(tracks)})});
        if (song_->format == 0 && tracks > 1) {
            song_->format = 1;
            repairs_.push_back({0, Filled(kFormat0TracksRepair, tracks)});
        }
    }

    const unsigned char *bytes_;
    std::size_t size_;
    const std::atomic<bool> *stop_;
    std::shared_ptr<Song> song_ = std::make_shared<Song>();
    std::vector<SmfRepair> repairs_;
    std::string firstBreak_; // the message for the first track that broke
    bool readable_ = false;  // some track gave something
    bool stopped_ = false;
};

} // namespace

SmfReadResult ParseSmf(std::string_view text, const std::atomic<bool> *stop) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    Header header;
    if (auto problem = HeaderProblem(bytes, text.size(), header); !problem.empty())
        return Refused(std::move(problem));
    return ChunkReader(bytes, text.size(), stop).Read(header);
}

SmfReadResult ReadSmfFile(const std::string &path, const std::atomic<bool> *stop) {
    if (Stopped(stop))
        return Refused(std::string(kReadStoppedMessage));
    const RegularFileRead read = ReadRegularFile(path);
    if (read.status != RegularFileRead::Status::Ok)
        return Refused(FileOpenErrorText(path));
    return ParseSmf(read.bytes, stop);
}

std::string RepairReport(const std::vector<SmfRepair> &repairs) {
    if (repairs.empty())
        return {};
    std::string report(kRepairsTitle);
    for (const SmfRepair &repair : repairs)
        report += "\n" + repair.text;
    return report;
}

bool IsSongFileName(std::string_view name) {
    std::string lower(name.substr(name.find_last_of('/') + 1));
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.ends_with(".mid") || lower.ends_with(".midi");
}

} // namespace song
