/*
 * Builds synthetic songs as Schedule objects and checks recorded traffic for hanging notes. Song()
 * lays out note-on, note-off, pan and extra events by tick, sorts them, turns each tick into
 * nanoseconds with TickTime() and adds 4/4 beat marks. EveryNoteEnds() tracks sounding channel and
 * note pairs over packed short messages.
 */
#include "tests/support/HandMadeSong.h"

#include "midi/MidiConstants.h"

#include <algorithm>
#include <set>
#include <utility>

namespace handmade {
namespace {
constexpr std::int64_t kFirstQuarterNs = 500'000'000;  // 120 bpm
constexpr std::int64_t kSecondQuarterNs = 616'650'000; // 97.3 bpm, as a file holds it
constexpr int kPanEvery = 7;
constexpr int kSysExEvery = 50;

std::uint32_t Pack(int status, int data1, int data2) {
    // Status in the low byte, then data1 and data2, e.g. Pack(0x92, 40, 90) gives 0x5A2892.
    return static_cast<std::uint32_t>(status | data1 << 8 | data2 << 16);
}
} // namespace

std::int64_t TickTime(std::int64_t tick) {
    const std::int64_t before = std::min(tick, kTempoChangeTick);
    const std::int64_t after = tick - before;
    // Ticks up to the change use the first quarter, the rest the second, e.g. tick 1440 gives
    // 1,000,000,000 + 616,650,000 ns.
    return before * kFirstQuarterNs / kTicksPerQuarter + after * kSecondQuarterNs / kTicksPerQuarter;
}

std::shared_ptr<Schedule> Song(int pairs, int spacingTicks) {
    auto song = std::make_shared<Schedule>();
    song->sysex.push_back({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x30, 0x04, 0x0B, 0xF7});
    struct Event {
        std::int64_t tick;
        TimedMessage message;
    };
    std::vector<Event> events;
    for (int pair = 0; pair < pairs; ++pair) {
        const int channel = pair % midi::kChannels;
        // Notes range over 36 to 95. Each note-off comes 3 spacings and one tick after its
        // note-on, so notes overlap.
        const int note = 36 + (pair * 5) % 60;
        const std::int64_t on = std::int64_t{pair} * spacingTicks;
        events.push_back({on, {0, Pack(midi::kNoteOn | channel, note, 90), -1}});
        events.push_back({on + spacingTicks * 3 + 1, {0, Pack(midi::kNoteOff | channel, note, 64), -1}});
        if (pair % kPanEvery == 0)
            events.push_back({on + 1, {0, Pack(midi::kControlChange | channel, 10, pair % 128), -1}});
        // Pairs 49, 99 and so on get one extra event two ticks after their note-on.
        if (pair % kSysExEvery == kSysExEvery - 1)
            events.push_back({on + 2, {0, 0, 0}});
    }
    // The stable sort keeps insertion order among events on the same tick.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event &a, const Event &b) { return a.tick < b.tick; });
    for (Event &event : events) {
        event.message.nanoseconds = TickTime(event.tick);
        song->messages.push_back(event.message);
    }
    const std::int64_t lastTick = events.empty() ? 0 : events.back().tick;
    // One mark per quarter up to the last tick. Beat 5, for example, becomes bar 2, beat 2. With
    // no pairs there is a single mark at time 0 and the length is 0.
    for (std::int64_t tick = 0, beat = 0; tick <= lastTick; tick += kTicksPerQuarter, ++beat)
        song->beats.push_back({TickTime(tick), static_cast<int>(beat / 4 + 1), static_cast<int>(beat % 4 + 1)});
    song->lengthNanoseconds = TickTime(lastTick);
    return song;
}

// Kept apart from the ports' own note tracking, so that a fault there shows.
bool EveryNoteEnds(const std::vector<std::uint32_t> &traffic) {
    std::set<std::pair<int, int>> sounding; // channel, note
    for (std::uint32_t message : traffic) {
        const std::pair key{int(message & 0x0F), int((message >> 8) & 0x7F)};
        // A note-on with velocity 0 counts as a note-off. Repeated note-ons for one key need only
        // one ending. Other message types change nothing.
        const bool noteOn = (message & 0xF0) == 0x90 && ((message >> 16) & 0x7F) != 0;
        const bool noteOff = (message & 0xF0) == 0x80 || (message & 0xF0) == 0x90;
        if (noteOn)
            sounding.insert(key);
        else if (noteOff)
            sounding.erase(key);
    }
    return sounding.empty();
}
} // namespace handmade
