// The song reader: any bytes are read (repaired where players would read
// them) or refused with a message, never a crash; a song that is read has a
// set-up within the ranges of the part table, a schedule in time order, and
// written with that set-up it reads again with nothing to repair and plays
// the same notes, bends and system exclusive messages at the same times, all
// later by the same time where a lead-in went before them.
// (Controllers are left out: a selection that a song spreads over tracks
// and ticks may meet the written set-up between its parts; and the length:
// a song whose last event was a set-up event ends earlier.)

#include "FuzzSupport.h"
#include "gs/PartParameters.h"
#include "song/SmfReader.h"
#include "song/SongSchedule.h"
#include "song/SongSetUp.h"
#include "song/SongWriter.h"

#include <algorithm>
#include <vector>

namespace {
struct Played {
    std::int64_t nanoseconds;
    std::uint32_t shortMessage;
    std::vector<std::uint8_t> sysex;
    bool operator==(const Played &) const = default;
};

std::vector<Played> NotControllers(const Schedule &schedule) {
    std::vector<Played> played;
    for (const TimedMessage &m : schedule.messages) {
        if (m.sysex < 0 && (m.shortMessage & 0xF0) == 0xB0)
            continue;
        played.push_back({m.nanoseconds, m.shortMessage,
                          m.sysex >= 0 ? schedule.sysex[m.sysex] : std::vector<std::uint8_t>{}});
    }
    return played;
}

// A lead-in delays all that the song plays alike; the tempo map's whole
// nanoseconds may round a time one either way.
bool SameButLater(const std::vector<Played> &song, const std::vector<Played> &written) {
    if (song.size() != written.size())
        return false;
    const std::int64_t leadIn = song.empty() ? 0 : written[0].nanoseconds - song[0].nanoseconds;
    for (std::size_t i = 0; i < song.size(); ++i) {
        const std::int64_t off = written[i].nanoseconds - song[i].nanoseconds - leadIn;
        if (off < -2 || off > 2 || written[i].shortMessage != song[i].shortMessage ||
            written[i].sysex != song[i].sysex)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const song::SmfReadResult read = song::ParseSmf(fuzz::AsText(data, size));
    fuzz::Require((read.song == nullptr) != read.message.empty(),
                  "a file is either read or refused with a message");
    if (!read.song)
        return 0;
    for (const song::SmfTrack &track : read.song->tracks)
        for (const song::SmfEvent &event : track.events)
            fuzz::Require(std::size_t{event.offset} + event.size <= track.bytes.size(),
                          "every event lies within its track");

    const song::SongSetUp setUp = song::ReadSetUp(*read.song);
    for (const TChannelData &record : setUp.channels)
        for (const PartParameter &parameter : kPartParameters)
            fuzz::Require(record.*parameter.field >= parameter.minimum &&
                              record.*parameter.field <= parameter.maximum,
                          "a song's set-up lies within the part table's ranges");

    const Schedule schedule = song::BuildSchedule(*read.song);
    fuzz::Require(std::ranges::is_sorted(schedule.messages, {}, &TimedMessage::nanoseconds),
                  "the schedule is in time order");

    const song::SmfReadResult written =
        song::ParseSmf(song::SongWithSetUp(*read.song, setUp.channels).bytes);
    fuzz::Require(written.song != nullptr, "a written song reads again");
    fuzz::Require(written.repairs.empty(), "a written song needs no repair");
    const Schedule rewritten = song::BuildSchedule(*written.song);
    fuzz::Require(SameButLater(NotControllers(schedule), NotControllers(rewritten)),
                  "a written song plays its notes as the song did");
    return 0;
}
