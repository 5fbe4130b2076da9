// Writing the editor's set-up into a song: read back, the song gives that
// set-up, and everything else plays as before.

#include "song/SongWriter.h"
#include "SmfBuilder.h"
#include "gs/PartParameters.h"
#include "midi/MidiConstants.h"
#include "midi/SystemMessages.h"
#include "song/SongSetUp.h"
#include "song/TempoMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <ranges>

namespace {

using namespace song_test;

// Checks that SongWithSetUp writes the editor's set-up into a song, so that reading the song back
// gives that set-up while every other event keeps its place after a lead-in of whole bars.
// EditorSetUp draws each part parameter within its range from a seeded generator and names each
// channel "Part n". FirstNotes and SetUpChannelOf split a parsed song into set-up messages (a
// reset, or a message sent before its channel's first note) and everything else, and SongEvents
// compares the rest track by track. ExpectPacedSetUp times the written set-up with a TempoMap at a
// MIDI cable's byte rate; the layout test uses those per-channel times to check that the lead-in
// is long enough but not a bar too long.
ChannelBank EditorSetUp(unsigned seed) {
    std::mt19937 random(seed);
    ChannelBank bank{};
    for (int channel = 0; channel < kChannelCount; ++channel) {
        for (const PartParameter &parameter : kPartParameters)
            bank[channel].*parameter.field =
                std::uniform_int_distribution(parameter.minimum, parameter.maximum)(random);
        SetTrackName(bank[channel], "Part " + std::to_string(channel + 1));
    }
    return bank;
}

// The conductor track of MultiTrackSong sends this reset at tick 0, and ExpectPacedSetUp requires
// exactly one reset in the written song, so this one must not remain beside the writer's own.
const Bytes kGsReset{0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};

// A song as sequencers write them: a conductor, a named track per part with
// its set-up before the notes, a part whose track has no name, changes after
// the first note, an RPN and a reset.
std::string MultiTrackSong() {
    // The piano's first note is at tick 48 and its program change to 5 comes at tick 144, after
    // that note, so the change must stay. The unnamed track plays channel 1 from tick 96, and the
    // drums play at tick 0, which leaves no room for a set-up; Layouts expects one bar of 384
    // ticks of lead-in.
    return Smf(1, {
        Track().Name("Title").Tempo(0, 600'000).Meta(0, 0x58, {4, 2, 24, 8}).Sysex(0, 0xF0, kGsReset)
            .Tempo(384, 400'000).End(),
        Track().Name("Piano").At(0, {0xB0, 0, 8}).At(0, {32, 0}).At(0, {0xC0, 1}).At(0, {0xB0, 7, 90})
            .At(0, {99, 1}).At(0, {98, 0x20}).At(0, {6, 80})
            .At(0, {101, 0}).At(0, {100, 0}).At(0, {6, 2})
            .At(48, {0x90, 60, 100}).At(0, {64, 90}).At(96, {0x80, 60, 0})
            .At(0, {0xC0, 5}).At(0, {0xB0, 7, 60}).At(0, {0x90, 67, 80}).At(96, {67, 0})
            .Meta(0, 0x01, "verse").End(10),
        Track().At(0, {0xC1, 33}).At(0, {0xB1, 10, 20}).At(96, {0x91, 36, 100}).At(0, {0xE1, 0, 70})
            .At(96, {0x81, 36, 0}).End(),
        Track().Name("Drums").At(0, {0xB9, 91, 100}).At(0, {0x99, 36, 127}).At(24, {36, 0}).End(),
    });
}

// An event as the file has it: status (F0, F7, FF and the meta type) and data.
struct Event {
    std::uint32_t tick;
    Bytes bytes;
    // Defaulted equality lets whole SongEvents lists be compared with EXPECT_EQ.
    bool operator==(const Event &) const = default;
};
// GoogleTest calls this to print an Event in failure messages, with its bytes in hex.
void PrintTo(const Event &event, std::ostream *out) {
    *out << "tick " << event.tick << ":";
    for (std::uint8_t byte : event.bytes)
        *out << ' ' << std::hex << int{byte} << std::dec;
}

// Rebuilds the event as the file has it: the status byte, then the meta type for meta events, then
// the data. A sysex therefore starts with F0, and a meta event starts with FF followed by its
// type.
Bytes BytesOf(const song::SmfTrack &track, const song::SmfEvent &event) {
    const auto data = track.DataOf(event);
    Bytes bytes(data.begin(), data.end());
    if (event.status == song::kMetaEvent)
        bytes.insert(bytes.begin(), event.metaType);
    bytes.insert(bytes.begin(), event.status);
    return bytes;
}

bool IsMeta(const Bytes &bytes, std::uint8_t type) {
    // Reads two bytes; BytesOf gives every meta event at least two, since it adds the type.
    return bytes[0] == 0xFF && bytes[1] == type;
}

// What a module makes of an event in the part set-up: one channel's set-up
// message, a reset of every part, or something else.
constexpr int kOther = -1;
// Both constants are negative, so they never collide with a channel index.
constexpr int kReset = -2;
// A GS reset matches on its manufacturer, model and address bytes, with any device id and any
// checksum, while GM System On must match byte for byte. A GS data set belongs to the channel that
// ChannelOfGsPartBlock gives for its address byte. Among channel messages, only program changes
// and the listed controllers count: bank select, volume, expression, the two effect sends, pan,
// data entry and the parameter-number selects.
int SetUpChannelOf(const Bytes &bytes) {
    if (bytes[0] == 0xF0) {
        if (bytes.size() == 11 && bytes[1] == 0x41 && bytes[3] == 0x42 && bytes[5] == 0x40 &&
            bytes[6] == 0x00 && bytes[7] == 0x7F)
            return kReset;
        if (bytes == Bytes{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7})
            return kReset;
        const bool partDataSet = bytes.size() == 11 && bytes[1] == 0x41 && bytes[3] == 0x42 &&
                                 bytes[4] == 0x12 && bytes[5] == 0x40;
        return partDataSet ? sysex::ChannelOfGsPartBlock(bytes[6]) : kOther;
    }
    // Data bytes and system or meta events are not channel messages.
    if (bytes[0] < 0x80 || bytes[0] >= 0xF0)
        return kOther;
    const int kind = bytes[0] & 0xF0;
    constexpr std::array kSetUpControllers{0, 32, 7, 11, 91, 93, 10, 6, 38, 98, 99, 100, 101};
    if (kind == 0xC0 ||
        (kind == 0xB0 && std::ranges::find(kSetUpControllers, bytes[1]) != kSetUpControllers.end()))
        return bytes[0] & 0x0F;
    return kOther;
}

// Where an event plays among the song's: by tick, then track, then file order.
struct Position {
    std::uint32_t tick;
    std::size_t track;
    std::size_t index;
    // The defaulted <=> compares tick, then track, then index, in member order, which is the order
    // events at one tick are played in.
    auto operator<=>(const Position &) const = default;
};
using FirstNotePositions = std::array<std::optional<Position>, kChannelCount>;

// Keeps each channel's earliest note-on with nonzero velocity by Position, so at equal ticks a
// note in an earlier track wins. Channels that never play stay empty.
FirstNotePositions FirstNotes(const song::Song &song) {
    FirstNotePositions first;
    for (std::size_t t = 0; t < song.tracks.size(); ++t)
        for (std::size_t i = 0; i < song.tracks[t].events.size(); ++i) {
            const Position here{song.tracks[t].events[i].tick, t, i};
            const Bytes bytes = BytesOf(song.tracks[t], song.tracks[t].events[i]);
            // Only meaningful for channel messages; the status check below skips the rest.
            const int channel = bytes[0] & 0x0F;
            if ((bytes[0] & 0xF0) == 0x90 && bytes[2] > 0 &&
                (!first[channel] || here < *first[channel]))
                first[channel] = here;
        }
    return first;
}

// A set-up message before its channel's first note, or a reset.
bool IsSetUp(const Bytes &bytes, const Position &at, const FirstNotePositions &firstNotes) {
    // A reset counts wherever it is. A channel's message counts only before that channel's first
    // note, or anywhere if the channel never plays.
    const int channel = SetUpChannelOf(bytes);
    return channel == kReset ||
           (channel >= 0 && (!firstNotes[channel] || at < *firstNotes[channel]));
}

// Every event of a track but the set-up, the names and the End of Track,
// shifted by a lead-in: what the writer must keep as it was.
std::vector<Event> SongEvents(const song::Song &song, std::size_t t, std::uint32_t leadIn) {
    // First notes come from the whole song, because a channel's first note can sit in a different
    // track from its set-up.
    const FirstNotePositions firstNotes = FirstNotes(song);
    const song::SmfTrack &track = song.tracks[t];
    std::vector<Event> events;
    for (std::size_t i = 0; i < track.events.size(); ++i) {
        Event event{track.events[i].tick, BytesOf(track, track.events[i])};
        // Track names are left out because the writer may change them, and End of Track because
        // its tick follows the track's last event.
        if (IsSetUp(event.bytes, {event.tick, t, i}, firstNotes) || IsMeta(event.bytes, 0x03) ||
            IsMeta(event.bytes, 0x2F))
            continue;
        // Tempo and time signature at tick 0 stay at tick 0, so they also cover the lead-in; every
        // other event moves by the lead-in. For example, with a lead-in of 384 the piano's program
        // change at 144 is expected at 528.
        const bool describesTheStart = IsMeta(event.bytes, 0x51) || IsMeta(event.bytes, 0x58);
        if (event.tick > 0 || !describesTheStart)
            event.tick += leadIn;
        events.push_back(event);
    }
    // The stable sort by tick puts the start events kept at tick 0 ahead of shifted ones and keeps
    // file order within each tick.
    std::ranges::stable_sort(events, {}, &Event::tick);
    return events;
}

// Returns the first track-name meta, including its FF 03 prefix, or nothing if the track has none.
std::optional<Bytes> FirstName(const song::SmfTrack &track) {
    for (const song::SmfEvent &e : track.events)
        if (e.status == song::kMetaEvent && e.metaType == song::kMetaTrackName)
            return BytesOf(track, e);
    return std::nullopt;
}

// Names are compared only when named is true, which the layout test passes for format 1 songs;
// otherwise every name read back must be empty.
void ExpectSetUp(const song::SongSetUp &actual, const ChannelBank &expected, bool named) {
    for (int channel = 0; channel < kChannelCount; ++channel) {
        for (const PartParameter &parameter : kPartParameters)
            EXPECT_EQ(actual.channels[channel].*parameter.field, expected[channel].*parameter.field)
                << "channel " << channel + 1 << " " << parameter.caption;
        EXPECT_EQ(TrackNameOf(actual.channels[channel]), named ? TrackNameOf(expected[channel]) : "")
            << "channel " << channel + 1;
    }
}

std::int64_t WireNanoseconds(const Bytes &message) {
    // The time the message takes on a DIN MIDI cable at kDinBytesPerSecond, truncated to whole
    // nanoseconds.
    return static_cast<std::int64_t>(message.size()) * 1'000'000'000 / midi::kDinBytesPerSecond;
}

// Keeps the track alongside the event so the test can check that the reset leads the first track.
struct PlacedEvent {
    Event event;
    std::size_t track;
};

// The reset first, then the set-up at least 50 ms later at a MIDI cable's
// pace: no message before the cable has carried every one before it, had
// each left as soon as it could; every channel's set-up has passed, sent at
// its ticks, before its first note. Returns when each channel's has passed.
std::array<std::int64_t, kChannelCount> ExpectPacedSetUp(const song::Song &written) {
    const song::TempoMap map(written);
    const FirstNotePositions firstNotes = FirstNotes(written);
    std::vector<PlacedEvent> setUp;
    for (std::size_t t = 0; t < written.tracks.size(); ++t)
        for (std::size_t i = 0; i < written.tracks[t].events.size(); ++i) {
            const song::SmfEvent &e = written.tracks[t].events[i];
            if (Event event{e.tick, BytesOf(written.tracks[t], e)};
                IsSetUp(event.bytes, {e.tick, t, i}, firstNotes))
                setUp.push_back({event, t});
        }
    // The stable sort keeps track order, then file order, among messages at one tick, which
    // matches Position.
    std::ranges::stable_sort(setUp, {}, [](const PlacedEvent &m) { return m.event.tick; });
    std::array<std::int64_t, kChannelCount> passed{};
    // The checks below index setUp[1], so at least the reset and one message after it are needed.
    if (setUp.size() < 2) {
        ADD_FAILURE() << "no set-up";
        return passed;
    }
    EXPECT_EQ(setUp[0].event, (Event{0, Bytes(sysex::kGsReset.begin(), sysex::kGsReset.end())}));
    EXPECT_EQ(setUp[0].track, 0u) << "the reset leads the first track";
    // Exactly one reset: the original song's reset must not survive next to the written one.
    EXPECT_EQ(
        std::ranges::count(setUp, kReset,
                           [](const PlacedEvent &m) { return SetUpChannelOf(m.event.bytes); }),
        1);
    EXPECT_GE(map.Nanoseconds(setUp[1].event.tick), 50'000'000) << "the reset's pause";
    // due is the earliest time message i could start if every earlier message had left back to
    // back: the reset's wire time, plus the 50 ms pause, plus the wire time of each message since.
    // For example, with a reset and two 11-byte messages before it, message 3 may not be scheduled
    // before 50 ms plus the reset's and 22 bytes' wire time.
    std::int64_t due = WireNanoseconds(setUp[0].event.bytes) + 50'000'000;
    // onCable is when each message has actually finished: it starts at its scheduled time or when
    // the previous message finished, whichever is later, and then adds its own wire time.
    std::int64_t onCable = due;
    for (std::size_t i = 1; i < setUp.size(); ++i) {
        const Event &event = setUp[i].event;
        EXPECT_GE(event.tick, setUp[i - 1].event.tick) << "message " << i;
        EXPECT_GE(map.Nanoseconds(event.tick), due) << "message " << i << " at tick " << event.tick;
        due += WireNanoseconds(event.bytes);
        onCable = std::max(onCable, map.Nanoseconds(event.tick)) + WireNanoseconds(event.bytes);
        // A later message of the same channel overwrites an earlier one, so passed holds when that
        // channel's last set-up message has left the cable.
        passed[SetUpChannelOf(event.bytes)] = onCable;
    }
    // Each channel that plays must have its whole set-up through before its first note sounds.
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (firstNotes[channel]) {
            EXPECT_LE(passed[channel], map.Nanoseconds(firstNotes[channel]->tick))
                << "channel " << channel + 1;
        }
    }
    return passed;
}

// leadInBars is the lead-in, in whole bars, that the writer is expected to insert for this file;
// barTicks turns it into ticks.
struct Layout {
    const char *what;
    std::string file;
    int leadInBars;
    std::uint32_t barTicks; // of the song's first time signature
};

// Sixteen channels each play at tick 0 in their own track, at 100000 microseconds per quarter note
// and 480 ticks per quarter. A 960-tick bar therefore lasts 200 ms, and Layouts expects five bars
// of lead-in.
std::string FastSongOfSixteenParts() {
    std::vector<Track> tracks{
        Track().Name("Fast").Tempo(0, 100'000).Meta(0, 0x58, "\x02\x02\x18\x08").End()};
    for (std::uint8_t channel = 0; channel < kChannelCount; ++channel)
        tracks.push_back(Track()
                             .At(0, {static_cast<std::uint8_t>(0x90 | channel), 60, 100})
                             .At(240, {static_cast<std::uint8_t>(0x80 | channel), 60, 0})
                             .End());
    return Smf(1, tracks, 480);
}

// The ways songs share their tracks out, each with the lead-in it needs.
// A track's events on a line read as the song plays.
// clang-format off
std::vector<Layout> Layouts() {
    // Layouts with no lead-in already leave each channel's set-up room before its first note; the
    // others have notes at or near tick 0.
    return {
        {"a conductor, named tracks, a part without a name, drums at tick 0", MultiTrackSong(), 1, 384},
        {"each part in its own track, with room before the notes",
         Smf(1, {Track().Name("Title").Tempo(0, 500'000).Meta(0, 0x58, "\x04\x02\x18\x08").End(),
                 Track().Name("Piano").At(0, {0xB0, 0, 8}).At(0, {0xC0, 1}).At(0, {0xB0, 1, 20})
                     .At(0, {0xB0, 101, 0}).At(0, {100, 0}).At(0, {6, 2}).At(1920, {0x90, 60, 100})
                     .At(240, {0x80, 60, 0}).At(0, {0xC0, 5}).At(0, {0x90, 62, 90}).At(240, {0x80, 62, 0}).End(),
                 Track().Name("Bass").At(0, {0xC1, 33}).At(0, {0xB1, 10, 20}).At(1920, {0x91, 36, 100})
                     .At(0, {0xE1, 0, 70}).At(480, {0x81, 36, 0}).End(),
                 Track().Name("Drums").At(0, {0xB9, 91, 100}).At(2400, {0x99, 36, 127}).At(24, {0x89, 36, 0}).End()},
             480),
         0, 1920},
        {"two channels share a track and play at tick 0",
         Smf(1, {Track().Name("Title").Tempo(0, 500'000).End(),
                 Track().Name("Band").At(0, {0xC0, 10}).At(0, {0xC1, 20}).At(0, {0x90, 60, 100})
                     .At(0, {0x91, 64, 100}).At(96, {0x80, 60, 0}).At(0, {0x81, 64, 0}).End()}),
         1, 384},
        {"format 0 in 3/4, notes after 10 ticks",
         Smf(0, {Track().Name("Title").Meta(0, 0x58, "\x03\x02\x18\x08").Meta(0, 0x01, "text at the start")
                     .At(0, {0xC0, 3}).At(0, {0xC3, 4}).At(10, {0x90, 60, 1}).At(0, {0x93, 60, 1})
                     .At(10, {0x80, 60, 0}).At(0, {0x83, 60, 0}).End()}),
         1, 288},
        {"the titled first track also plays",
         Smf(1, {Track().Name("Title").Tempo(0, 500'000).At(0, {0xC0, 7}).At(960, {0x90, 60, 100})
                     .At(480, {0x80, 60, 0}).End(),
                 Track().Name("Strings").At(0, {0xC1, 48}).At(960, {0x91, 67, 90}).At(480, {0x81, 67, 0}).End()},
             480),
         0, 1920},
        {"a channel's first note in a track whose first message is another channel's",
         Smf(1, {Track().Name("Title").End(),
                 Track().Name("Mixed").At(0, {0xC2, 5}).At(0, {0x93, 50, 90}).At(48, {0x92, 55, 90})
                     .At(48, {0x83, 50, 0}).At(0, {0x82, 55, 0}).End(),
                 Track().Name("Solo").At(0, {0xC3, 9}).At(192, {0x93, 62, 90}).At(96, {0x83, 62, 0}).End()}),
         1, 384},
        {"a shared track left to one channel once the other's set-up has gone",
         Smf(1, {Track().Name("Title").End(),
                 Track().Name("Band").At(0, {0xC0, 4}).At(0, {0xB1, 7, 90}).At(192, {0x91, 64, 100})
                     .At(96, {0x81, 64, 0}).End(),
                 Track().Name("Piano").At(192, {0x90, 60, 100}).At(96, {0x80, 60, 0}).End()}),
         0, 384},
        {"sixteen parts at once at a fast tempo need more than a bar", FastSongOfSixteenParts(), 5, 960},
    };
}
// clang-format on

TEST(SongWriter, EveryLayoutReadsBackToTheEditorsSetUpAndKeepsTheRest) {
    // Each layout draws its own editor set-up, starting from seed 101.
    unsigned seed = 100;
    for (const Layout &layout : Layouts()) {
        SCOPED_TRACE(layout.what);
        const auto original = Read(layout.file);
        ASSERT_NE(original, nullptr);
        const ChannelBank bank = EditorSetUp(++seed);
        const song::WrittenSong first = song::SongWithSetUp(*original, bank);
        const auto written = Read(first.bytes);
        ASSERT_NE(written, nullptr);

        // A format 0 song has no track per part to carry a name, so names are expected only for
        // format 1.
        ExpectSetUp(song::ReadSetUp(*written), bank, original->format == 1);
        EXPECT_EQ(FirstName(written->tracks[0]), FirstName(original->tracks[0])) << "the title";

        const std::uint32_t leadIn =
            static_cast<std::uint32_t>(layout.leadInBars) * layout.barTicks;
        const FirstNotePositions before = FirstNotes(*original);
        const FirstNotePositions after = FirstNotes(*written);
        for (int channel = 0; channel < kChannelCount; ++channel) {
            if (before[channel]) {
                ASSERT_TRUE(after[channel]);
                EXPECT_EQ(after[channel]->tick, before[channel]->tick + leadIn)
                    << "channel " << channel + 1;
            }
        }
        // Apart from the set-up, names and End of Track, each track must match the original
        // shifted by the lead-in.
        for (std::size_t t = 0; t < original->tracks.size(); ++t)
            EXPECT_EQ(SongEvents(*written, t, 0), SongEvents(*original, t, leadIn))
                << "track " << t + 1;

        const auto passed = ExpectPacedSetUp(*written);
        if (layout.leadInBars > 0) {
            // With a bar less, some channel's note would have come before its set-up had passed.
            const song::TempoMap map(*written);
            // Passes when at least one channel's set-up finishes after the time its first note
            // would sound one bar earlier, which makes the lead-in the smallest whole number of
            // bars.
            EXPECT_TRUE(std::ranges::any_of(std::views::iota(0, kChannelCount), [&](int channel) {
                return after[channel] &&
                       passed[channel] > map.Nanoseconds(after[channel]->tick - layout.barTicks);
            })) << "a bar too many";
            // The note states how many bars were inserted; it is empty when none were.
            EXPECT_EQ(first.notes, "ｾｯﾄｱｯﾌﾟのために先頭に" + std::to_string(layout.leadInBars) +
                                       "小節を入れました");
        } else {
            EXPECT_EQ(first.notes, "");
        }

        // Writing the written song again must change nothing: the same bytes, no new lead-in and
        // no note.
        const song::WrittenSong again = song::SongWithSetUp(*written, bank);
        EXPECT_TRUE(again.bytes == first.bytes) << "written twice";
        EXPECT_EQ(again.notes, "");
    }
}

// The editor keeps names of at most eleven bytes, so a song name that begins with the editor's
// name is left whole. Any other editor name replaces the track's name, and an empty one removes
// it.
TEST(SongWriter, AChannelsTrackIsRenamedOnlyWhereTheEditorsNameDiffers) {
    struct Case {
        const char *what;
        std::optional<std::string> songName;
        std::string editorName;
        std::optional<std::string> written;
    };
    const Case cases[] = {
        {"a name longer than the editor keeps stays whole", "Acoustic Piano L", "Acoustic Pi",
         "Acoustic Piano L"},
        {"a new name replaces it", "Acoustic Piano L", "Strings", "Strings"},
        {"no name in the editor takes it away", "Acoustic Piano L", "", std::nullopt},
        {"an unnamed track gets the editor's", std::nullopt, "Strings", "Strings"},
        {"and stays unnamed without one", std::nullopt, "", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Track piano;
        if (c.songName)
            piano.Name(*c.songName);
        // The part's track is the second one; the first is the title track, whose name must stay
        // as it was.
        const auto original = Read(Smf(
            1, {Track().Name("Title").End(), piano.At(0, {0xC0, 1}).At(960, {0x90, 60, 1}).End()},
            480));
        ChannelBank bank = EditorSetUp(12);
        SetTrackName(bank[0], c.editorName);
        const auto written = Read(song::SongWithSetUp(*original, bank).bytes);
        ASSERT_NE(written, nullptr);
        // The name read back always equals the editor's, even where the track keeps the longer
        // song name.
        EXPECT_EQ(TrackNameOf(song::ReadSetUp(*written).channels[0]), c.editorName);
        std::optional<Bytes> expected;
        if (c.written) {
            expected = Bytes{0xFF, 0x03};
            expected->insert(expected->end(), c.written->begin(), c.written->end());
        }
        EXPECT_EQ(FirstName(written->tracks[1]), expected);
        // The part's track may hold at most one track-name meta afterwards.
        EXPECT_LE(std::ranges::count_if(written->tracks[1].events,
                                        [](const song::SmfEvent &e) { return e.metaType == 0x03; }),
                  1);
        EXPECT_EQ(FirstName(written->tracks[0]), FirstName(original->tracks[0]));
    }
}

TEST(SongWriter, TheSongsChangesAfterTheFirstNoteStay) {
    // With the one-bar lead-in of 384 ticks, the piano's program change to 5 at tick 144, after
    // its first note, must still be there at tick 528.
    const auto written = Read(song::SongWithSetUp(*Read(MultiTrackSong()), EditorSetUp(7)).bytes);
    ASSERT_NE(written, nullptr);
    const song::SmfTrack &piano = written->tracks[1];
    const auto lateProgram = std::ranges::find_if(piano.events, [&](const song::SmfEvent &e) {
        return e.status == 0xC0 && e.tick == 144 + 384;
    });
    ASSERT_NE(lateProgram, piano.events.end());
    EXPECT_EQ(piano.DataOf(*lateProgram)[0], 5);
}

TEST(SongWriter, EveryTrackWrittenEndsWithAnEndOfTrack) {
    // An empty track, and one whose writer left its End of Track out.
    const auto original = Read(Smf(1, {Track().Name("Title").End(), Track(),
                                       Track().At(0, {0xC0, 3}).At(10, {0x90, 60, 1}).At(30, {0x80, 60, 0})}));
    ASSERT_NE(original, nullptr);
    const auto written = Read(song::SongWithSetUp(*original, EditorSetUp(11)).bytes);
    ASSERT_NE(written, nullptr);
    for (std::size_t t = 0; t < written->tracks.size(); ++t) {
        const auto &events = written->tracks[t].events;
        ASSERT_FALSE(events.empty()) << "track " << t + 1;
        EXPECT_EQ(events.back().status, song::kMetaEvent) << "track " << t + 1;
        EXPECT_EQ(events.back().metaType, song::kMetaEndOfTrack) << "track " << t + 1;
    }
    // The track written without End of Track has its last event at tick 40 (10 + 30), so the added
    // End of Track sits there plus the 384-tick lead-in.
    EXPECT_EQ(written->tracks[2].events.back().tick, 40u + 384) << "after the song's last event";
}

TEST(SongWriter, WritesTheFileWholeOrNotAtAll) {
    const auto original = Read(MultiTrackSong());
    const ChannelBank bank = EditorSetUp(10);
    // A folder of its own under the system temp directory, removed at the end of the test.
    const auto folder = std::filesystem::temp_directory_path() / "sonvara-song-writer";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "out.mid").string();
    // The file writer returns the same note that SongWithSetUp gives for this song's one-bar
    // lead-in.
    EXPECT_EQ(song::WriteSongWithSetUp(path, *original, bank),
              "ｾｯﾄｱｯﾌﾟのために先頭に1小節を入れました");
    const auto back = song::ReadSmfFile(path);
    ASSERT_NE(back.song, nullptr) << back.message;
    EXPECT_EQ(back.song->tracks.size(), original->tracks.size() + 13);
    // A path inside a folder that does not exist gives a result that tests false.
    EXPECT_FALSE(song::WriteSongWithSetUp((folder / "missing" / "out.mid").string(), *original, bank));
    std::filesystem::remove_all(folder);
}

} // namespace
