#pragma once
// Songs made by hand as the song's reader would hand them to a port, with the
// times a tempo map gives: 480 ticks a quarter, 120 bpm up to a tick, then
// 97.3 bpm (616650 microseconds a quarter), so that no time is round.

#include "midi/Schedule.h"

#include <cstdint>
#include <memory>

namespace handmade {
inline constexpr int kTicksPerQuarter = 480;
inline constexpr std::int64_t kTempoChangeTick = 960;

// Where a tick lies in the song under that tempo map.
std::int64_t TickTime(std::int64_t tick);

// `pairs` notes spread over the sixteen channels, each started and ended,
// overlapping, `spacingTicks` apart, with a pan change and a short system
// exclusive message now and then; beats marked in 4/4.
std::shared_ptr<Schedule> Song(int pairs, int spacingTicks = 10);

// Every note-on the traffic starts has a note-off after it (or a velocity-0
// note-on) on its channel: no note is left sounding. Packed short messages.
bool EveryNoteEnds(const std::vector<std::uint32_t> &traffic);
} // namespace handmade
