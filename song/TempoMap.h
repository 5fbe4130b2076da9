#pragma once
// Ticks to time: the song's tempo changes (or its SMPTE frame rate) and
// where each beat falls by its time signatures.

#include "midi/Schedule.h"
#include "song/SmfReader.h"

#include <cstdint>
#include <vector>

namespace song {

class TempoMap {
  public:
    explicit TempoMap(const Song &song);

    std::int64_t Nanoseconds(std::uint32_t tick) const;
    // A quarter's ticks; an SMPTE song's beats take a quarter as half a second.
    std::uint32_t TicksPerQuarter() const { return ticksPerQuarter_; }

  private:
    struct Segment {
        std::uint32_t tick;
        std::int64_t nanoseconds; // at `tick`
        std::int64_t nanosecondsPerQuarter;
    };
    std::vector<Segment> segments_; // by tick, the first at tick 0
    std::uint32_t ticksPerQuarter_ = 0;
    std::int64_t smpteTicksPerSecondTimes100_ = 0; // 0 for a song timed in quarters
};

// Every beat from the start to `endTick`, by the song's time signatures (4/4
// until the first). A signature that changes mid-bar starts a new bar.
std::vector<BeatMark> BeatMarks(const Song &song, const TempoMap &map, std::uint32_t endTick);

} // namespace song
