// Writing the editor's set-up into a song: read back, the song gives that
// set-up, and everything else plays as before.

#include "gs/PartParameters.h"
#include "song/SongSchedule.h"
#include "song/SongSetUp.h"
#include "song/SongWriter.h"
#include "SmfBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <random>

namespace {

using namespace song_test;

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

const Bytes kGsReset{0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};

// A song as sequencers write them: a conductor, a named track per part with
// its set-up before the notes, a part whose track has no name, changes after
// the first note, an RPN and a reset.
std::string MultiTrackSong() {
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

void ExpectSetUp(const song::SongSetUp &actual, const ChannelBank &expected,
                 const std::vector<int> &namedChannels) {
    for (int channel = 0; channel < kChannelCount; ++channel) {
        for (const PartParameter &parameter : kPartParameters)
            EXPECT_EQ(actual.channels[channel].*parameter.field, expected[channel].*parameter.field)
                << "channel " << channel + 1 << " " << parameter.caption;
        const bool named = std::ranges::find(namedChannels, channel) != namedChannels.end();
        EXPECT_EQ(TrackNameOf(actual.channels[channel]), named ? TrackNameOf(expected[channel]) : "")
            << "channel " << channel + 1;
    }
}

// What the song plays besides its set-up: every message with its time.
std::vector<std::tuple<std::int64_t, std::uint32_t, Bytes>> Played(const song::Song &song) {
    const Schedule schedule = song::BuildSchedule(song);
    std::vector<std::tuple<std::int64_t, std::uint32_t, Bytes>> played;
    for (const TimedMessage &m : schedule.messages)
        played.emplace_back(m.nanoseconds, m.shortMessage, m.sysex >= 0 ? schedule.sysex[m.sysex] : Bytes{});
    return played;
}

std::vector<std::tuple<std::uint32_t, std::uint8_t, Bytes>> Metas(const song::SmfTrack &track) {
    std::vector<std::tuple<std::uint32_t, std::uint8_t, Bytes>> metas;
    for (const song::SmfEvent &e : track.events)
        if (e.status == song::kMetaEvent && e.metaType != song::kMetaTrackName)
            metas.emplace_back(e.tick, e.metaType, Bytes(track.DataOf(e).begin(), track.DataOf(e).end()));
    return metas;
}

TEST(SongWriter, WrittenSongGivesTheEditorsSetUpAndPlaysAsBefore) {
    const auto original = Read(MultiTrackSong());
    const ChannelBank bank = EditorSetUp(7);
    const auto written = Read(song::SongWithSetUp(*original, bank));
    ASSERT_NE(written, nullptr);

    // Channels 1, 2 and 10 keep their tracks; the thirteen others get one each.
    EXPECT_EQ(written->tracks.size(), original->tracks.size() + 13);
    std::vector<int> everyChannel(kChannelCount);
    std::iota(everyChannel.begin(), everyChannel.end(), 0);
    ExpectSetUp(song::ReadSetUp(*written), bank, everyChannel);
    EXPECT_EQ(Played(*written), Played(*original));
    for (std::size_t t = 0; t < original->tracks.size(); ++t)
        EXPECT_EQ(Metas(written->tracks[t]), Metas(original->tracks[t])) << "track " << t + 1;

    // The changes after the first note are the song's and stay.
    const song::SmfTrack &piano = written->tracks[1];
    const auto lateProgram = std::ranges::find_if(piano.events, [&](const song::SmfEvent &e) {
        return e.status == 0xC0 && e.tick == 144;
    });
    ASSERT_NE(lateProgram, piano.events.end());
    EXPECT_EQ(piano.DataOf(*lateProgram)[0], 5);
}

TEST(SongWriter, FormatZeroCarriesEverySetUpAndNoName) {
    const auto original = Read(Smf(0, {Track().Name("Title").At(0, {0xC0, 3}).At(0, {0xC3, 4})
                                           .At(10, {0x90, 60, 1}).At(0, {0x93, 60, 1})
                                           .At(10, {0x80, 60, 0}).At(0, {0x83, 60, 0}).End()}));
    const ChannelBank bank = EditorSetUp(8);
    const auto written = Read(song::SongWithSetUp(*original, bank));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->tracks.size(), 1u);
    ExpectSetUp(song::ReadSetUp(*written), bank, {});
    EXPECT_EQ(Played(*written), Played(*original));
    EXPECT_EQ(Metas(written->tracks[0]), Metas(original->tracks[0]));
}

TEST(SongWriter, EveryTrackWrittenEndsWithAnEndOfTrack) {
    // An empty track, and one whose writer left its End of Track out.
    const auto original = Read(Smf(1, {Track().Name("Title").End(), Track(),
                                       Track().At(0, {0xC0, 3}).At(10, {0x90, 60, 1}).At(30, {0x80, 60, 0})}));
    ASSERT_NE(original, nullptr);
    const auto written = Read(song::SongWithSetUp(*original, EditorSetUp(11)));
    ASSERT_NE(written, nullptr);
    for (std::size_t t = 0; t < written->tracks.size(); ++t) {
        const auto &events = written->tracks[t].events;
        ASSERT_FALSE(events.empty()) << "track " << t + 1;
        EXPECT_EQ(events.back().status, song::kMetaEvent) << "track " << t + 1;
        EXPECT_EQ(events.back().metaType, song::kMetaEndOfTrack) << "track " << t + 1;
    }
    EXPECT_EQ(written->tracks[2].events.back().tick, 40u) << "after the song's last event";
    EXPECT_EQ(Played(*written), Played(*original));
}

TEST(SongWriter, WritingTheSameSetUpAgainChangesNothing) {
    const ChannelBank bank = EditorSetUp(9);
    const std::string once = song::SongWithSetUp(*Read(MultiTrackSong()), bank);
    EXPECT_EQ(song::SongWithSetUp(*Read(once), bank), once);
}

TEST(SongWriter, WritesTheFileWholeOrNotAtAll) {
    const auto original = Read(MultiTrackSong());
    const ChannelBank bank = EditorSetUp(10);
    const auto folder = std::filesystem::temp_directory_path() / "sonvara-song-writer";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "out.mid").string();
    ASSERT_TRUE(song::WriteSongWithSetUp(path, *original, bank));
    const auto back = song::ReadSmfFile(path);
    ASSERT_NE(back.song, nullptr) << back.message;
    EXPECT_EQ(back.song->tracks.size(), original->tracks.size() + 13);
    EXPECT_FALSE(song::WriteSongWithSetUp((folder / "missing" / "out.mid").string(), *original, bank));
    std::filesystem::remove_all(folder);
}

} // namespace
