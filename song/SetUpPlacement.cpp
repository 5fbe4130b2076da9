#include "song/SetUpPlacement.h"

#include "files/SmfWriter.h"
#include "midi/MidiConstants.h"
#include "midi/SystemMessages.h"
#include "song/TempoMap.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace song {

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr std::int64_t kNanosecondsPerMillisecond = 1'000'000;
// A delta time holds 28 bits: no set-up message, and no lead-in, goes further.
constexpr std::uint32_t kLastTick = (1u << 28) - 1;

constexpr std::uint8_t kMetaSequenceNumber = 0x00;
constexpr std::uint8_t kMetaCopyright = 0x02;
constexpr std::uint8_t kMetaInstrumentName = 0x04;
constexpr std::uint8_t kMetaChannelPrefix = 0x20;
constexpr std::uint8_t kMetaPort = 0x21;
constexpr std::uint8_t kMetaSmpteOffset = 0x54;
constexpr std::uint8_t kMetaKeySignature = 0x59;

std::int64_t WireNanoseconds(std::size_t bytes) {
    return static_cast<std::int64_t>(bytes) * kNanosecondsPerSecond / midi::kDinBytesPerSecond;
}

// The song's tempo changes, which a lead-in shifts as it shifts the rest:
// the tempo at tick 0 holds through the lead-in.
class LeadInTempi {
  public:
    explicit LeadInTempi(const Song &song) : division_(song.division) {
        for (const SmfTrack &track : song.tracks)
            for (const SmfEvent &event : track.events)
                if (event.status == kMetaEvent && event.metaType == kMetaTempo)
                    changes_.push_back({event.tick, track.DataOf(event)});
    }

    TempoMap With(std::uint32_t leadInTicks) const {
        Song tempi;
        tempi.division = division_;
        SmfTrack &track = tempi.tracks.emplace_back();
        for (const Change &change : changes_) {
            SmfEvent event;
            event.tick = change.tick == 0 ? 0 : change.tick + leadInTicks;
            event.status = kMetaEvent;
            event.metaType = kMetaTempo;
            event.offset = static_cast<std::uint32_t>(track.bytes.size());
            event.size = static_cast<std::uint32_t>(change.data.size());
            track.bytes.insert(track.bytes.end(), change.data.begin(), change.data.end());
            track.events.push_back(event);
        }
        return TempoMap(tempi);
    }

  private:
    struct Change {
        std::uint32_t tick;
        std::span<const std::uint8_t> data;
    };
    std::uint16_t division_;
    std::vector<Change> changes_;
};

// The first tick from `from` on that the song reaches at `nanoseconds`.
std::uint32_t FirstTickAt(const TempoMap &map, std::uint32_t from, std::int64_t nanoseconds) {
    if (from >= kLastTick || map.Nanoseconds(from) >= nanoseconds)
        return from;
    std::uint32_t before = from; // reached before `nanoseconds`
    std::uint32_t step = 1;
    std::uint32_t after = from + 1;
    while (map.Nanoseconds(after) < nanoseconds) {
        if (after == kLastTick)
            return from; // a tempo too fast for any placement: keep to one message a tick
        before = after;
        step = std::min(step * 2, kLastTick);
        after = std::min(from + step, kLastTick);
    }
    while (after - before > 1) {
        const std::uint32_t middle = before + (after - before) / 2;
        (map.Nanoseconds(middle) >= nanoseconds ? after : before) = middle;
    }
    return after;
}

// One bar of the time signature at the song's start, 4/4 without one.
std::uint32_t FirstBarTicks(const Song &song) {
    int numerator = 4;
    int denominatorPower = 2;
    for (const SmfTrack &track : song.tracks)
        for (const SmfEvent &event : track.events) {
            if (event.tick > 0)
                break;
            if (event.status != kMetaEvent || event.metaType != kMetaTimeSignature ||
                event.size < 2)
                continue;
            const auto data = track.DataOf(event);
            if (data[0] > 0 && data[1] < 8)
                numerator = data[0], denominatorPower = data[1];
        }
    const std::uint64_t quarter = TempoMap(song).TicksPerQuarter();
    return static_cast<std::uint32_t>(
        std::clamp<std::uint64_t>(quarter * 4 * numerator >> denominatorPower, 1, kLastTick));
}

class Placer {
  public:
    Placer(const Song &song, const ChannelBank &channels, const FirstNoteTicks &firstNotes)
        : tempi_(song), firstNotes_(firstNotes) {
        for (int channel = 0; channel < kChannelCount; ++channel)
            messages_[channel] = ChannelSetUpMessages(channel, channels[channel]);
        // The channel that plays first is set up first; a channel with no
        // note needs its set-up by no time and comes last.
        std::iota(order_.begin(), order_.end(), 0);
        std::ranges::stable_sort(order_, {}, [&](int channel) {
            return firstNotes[channel] ? std::int64_t{*firstNotes[channel]}
                                       : std::numeric_limits<std::int64_t>::max();
        });
    }

    // Whether every channel's set-up has passed before its first note.
    // Each message goes at the first tick by which the cable has carried
    // everything before it, so that a sequencer never holds more than a
    // tick's worth back, however coarse its ticks: with a fine division that
    // is a message a tick, with a coarse one a few messages share one.
    bool Fits(std::uint32_t leadInTicks, std::vector<PlacedMessage> *placed = nullptr) const {
        const TempoMap map = tempi_.With(leadInTicks);
        // When the cable has carried what the song was sent until now, if
        // each message leaves at its tick; and when it would have, had every
        // message left as soon as the one before it had passed.
        const std::int64_t afterReset = WireNanoseconds(sysex::kGsReset.size()) +
                                        std::int64_t{sysex::kPauseMs} * kNanosecondsPerMillisecond;
        std::int64_t passed = afterReset;
        std::int64_t due = afterReset;
        std::uint32_t tick = 1; // after the reset's own tick
        bool fits = true;
        for (int channel : order_) {
            for (const SetUpMessage &message : messages_[channel]) {
                tick = FirstTickAt(map, tick, due);
                passed = std::max(passed, map.Nanoseconds(tick)) + WireNanoseconds(message.size());
                due += WireNanoseconds(message.size());
                if (placed)
                    placed->push_back({tick, channel, message});
            }
            if (firstNotes_[channel] &&
                passed > map.Nanoseconds(*firstNotes_[channel] + leadInTicks))
                fits = false;
        }
        return fits;
    }

  private:
    LeadInTempi tempi_;
    const FirstNoteTicks &firstNotes_;
    std::array<std::vector<SetUpMessage>, kChannelCount> messages_;
    std::array<int, kChannelCount> order_{};
};

// The fewest whole bars in which the set-up fits before the song: one bar
// as a rule, more only for a fast song with a long set-up.
int LeadInBars(const Placer &placer, std::uint32_t barTicks) {
    const int mostBars = std::max<int>(1, static_cast<int>(kLastTick / 2 / barTicks));
    int fails = 0;
    int fits = 1;
    while (fits < mostBars && !placer.Fits(static_cast<std::uint32_t>(fits) * barTicks)) {
        fails = fits;
        fits = std::min(fits * 2, mostBars);
    }
    while (fits - fails > 1) {
        const int middle = fails + (fits - fails) / 2;
        (placer.Fits(static_cast<std::uint32_t>(middle) * barTicks) ? fits : fails) = middle;
    }
    return fits;
}

} // namespace

SetUpPlacement PlaceSetUp(const Song &song, const ChannelBank &channels,
                          const FirstNoteTicks &firstNotes) {
    const Placer placer(song, channels, firstNotes);
    SetUpPlacement placement;
    if (!placer.Fits(0)) {
        const std::uint32_t barTicks = FirstBarTicks(song);
        placement.leadInBars = LeadInBars(placer, barTicks);
        placement.leadInTicks = static_cast<std::uint32_t>(placement.leadInBars) * barTicks;
    }
    placer.Fits(placement.leadInTicks, &placement.messages);
    return placement;
}

bool StaysAtStart(const SmfEvent &event) {
    constexpr std::array kDescriptive{kMetaSequenceNumber, kMetaCopyright,     kMetaTrackName,
                                      kMetaInstrumentName, kMetaChannelPrefix, kMetaPort,
                                      kMetaTempo,          kMetaSmpteOffset,   kMetaTimeSignature,
                                      kMetaKeySignature};
    return event.tick == 0 && event.status == kMetaEvent &&
           std::ranges::find(kDescriptive, event.metaType) != kDescriptive.end();
}

} // namespace song
