/*
 * Turns ticks into nanoseconds and lays out beats. The constructor gathers every track's tempo
 * events into segments sorted by tick, each holding its start time, so that Nanoseconds only has
 * to find the segment at or before a tick and scale within it. An SMPTE song skips the segments
 * and uses a fixed tick rate instead. BeatMarks walks forward from tick 0 in beat-sized steps set
 * by the time signatures and asks the map for each beat's time.
 */
#include "song/TempoMap.h"

#include "song/SongEvents.h"

#include <algorithm>

namespace song {

namespace {

constexpr std::int64_t kDefaultMicrosecondsPerQuarter = 500'000; // 120 per minute
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
// A long song at a slow tempo runs past 64 bits before the division.
using Wide = __int128;

struct Signature {
    std::uint32_t tick;
    int numerator;
    int denominatorPower;
};

} // namespace

TempoMap::TempoMap(const Song &song) {
    if (song.IsSmpte()) {
        // The frame rate's byte is negative; -29 is 29.97 frames a second.
        const int frames = -static_cast<std::int8_t>(song.division >> 8);
        const int ticksPerFrame = song.division & 0xFF;
        // Example: 25 frames of 40 ticks gives 40 × 2500 = 100000, which is 1000 ticks a second;
        // half a second is then 100000 / 200 = 500 ticks a quarter.
        const std::int64_t ticksPerSecondTimes100 =
            std::int64_t{ticksPerFrame} * (frames == 29 ? 2997 : frames * 100);
        // Beats are shown as if a quarter lasted half a second.
        ticksPerQuarter_ = static_cast<std::uint32_t>(std::max<std::int64_t>(1, ticksPerSecondTimes100 / 200));
        smpteTicksPerSecondTimes100_ = ticksPerSecondTimes100;
        return;
    }
    ticksPerQuarter_ = song.division;
    std::vector<std::pair<std::uint32_t, std::int64_t>> changes;
    for (const SmfTrack &track : song.tracks)
        for (const SmfEvent &event : track.events)
            if (event.status == kMetaEvent && event.metaType == kMetaTempo && event.size == 3) {
                const auto d = track.DataOf(event);
                // A tempo's three bytes are microseconds per quarter, most significant first.
                const std::int64_t micros = (d[0] << 16) | (d[1] << 8) | d[2];
                if (micros > 0)
                    changes.emplace_back(event.tick, micros);
            }
    // A stable sort keeps file order among changes at one tick, so the last of them wins below.
    std::ranges::stable_sort(changes, {}, &std::pair<std::uint32_t, std::int64_t>::first);
    segments_.push_back({0, 0, kDefaultMicrosecondsPerQuarter * 1000});
    for (const auto &[tick, micros] : changes) {
        // This is computed from the segments built so far, which already cover every tick up to
        // this change.
        const std::int64_t at = Nanoseconds(tick);
        // A change at tick 0, or a second change at the same tick, replaces the tempo instead of
        // adding an empty segment.
        if (segments_.back().tick == tick)
            segments_.back().nanosecondsPerQuarter = micros * 1000;
        else
            segments_.push_back({tick, at, micros * 1000});
    }
}

std::int64_t TempoMap::Nanoseconds(std::uint32_t tick) const {
    if (smpteTicksPerSecondTimes100_ > 0)
        return static_cast<std::int64_t>(Wide{tick} * kNanosecondsPerSecond * 100 /
                                         smpteTicksPerSecondTimes100_);
    const auto after = std::ranges::upper_bound(segments_, tick, {}, &Segment::tick);
    // The first segment sits at tick 0, so a segment always precedes `after`.
    const Segment &s = *(after - 1);
    // Example: at 480 ticks a quarter and 500000000 ns a quarter, tick 960 lies 1000000000 ns past
    // its segment.
    return s.nanoseconds + static_cast<std::int64_t>(Wide{tick - s.tick} * s.nanosecondsPerQuarter /
                                                     ticksPerQuarter_);
}

std::vector<BeatMark> BeatMarks(const Song &song, const TempoMap &map, std::uint32_t endTick) {
    std::vector<Signature> signatures;
    for (const SmfTrack &track : song.tracks)
        for (const SmfEvent &event : track.events)
            if (event.status == kMetaEvent && event.metaType == kMetaTimeSignature &&
                event.size >= 2) {
                const auto d = track.DataOf(event);
                if (d[0] > 0 && d[1] < 8)
                    signatures.push_back({event.tick, d[0], d[1]});
            }
    std::ranges::stable_sort(signatures, {}, &Signature::tick);

    std::vector<BeatMark> beats;
    int numerator = 4;
    std::uint32_t beatTicks = map.TicksPerQuarter();
    std::size_t next = 0;
    int bar = 1;
    int beat = 1;
    for (std::uint32_t tick = 0; tick <= endTick;) {
        while (next < signatures.size() && signatures[next].tick <= tick) {
            numerator = signatures[next].numerator;
            // Example: 480 × 4 >> 3 (eighths) gives 240 ticks a beat.
            beatTicks = std::max<std::uint32_t>(
                1, map.TicksPerQuarter() * 4 >> signatures[next].denominatorPower);
            // A new signature begins a bar, unless it stands on the start of one.
            if (beat != 1)
                ++bar;
            beat = 1;
            ++next;
        }
        beats.push_back({map.Nanoseconds(tick), bar, beat});
        std::uint32_t step = beatTicks;
        // The step is shortened so that the walk lands exactly on a coming signature, even one
        // that falls mid-beat.
        if (next < signatures.size() && signatures[next].tick < tick + step)
            step = std::max<std::uint32_t>(1, signatures[next].tick - tick);
        if (++beat > numerator) {
            beat = 1;
            ++bar;
        }
        // The check comes before the addition, so `tick` never runs past `endTick` or wraps
        // around.
        if (endTick - tick < step)
            break;
        tick += step;
    }
    return beats;
}

} // namespace song
