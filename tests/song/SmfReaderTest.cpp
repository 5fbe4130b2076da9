// The reader: what it refuses and why, and that what it keeps is every
// event with its tick and bytes.

#include "song/SmfReader.h"
#include "song/SongMessages.h"
#include "SmfBuilder.h"

#include <gtest/gtest.h>

namespace {

using namespace song_test;

struct Refusal {
    const char *what;
    std::string file;
    std::string_view says; // a part of the message
};

std::string Truncated(std::string file, std::size_t cut) { return file.substr(0, file.size() - cut); }

std::string WithTrackLength(std::uint32_t length) {
    std::string file = Smf(0, {Track().At(0, {0x90, 60, 100}).End()});
    std::string field;
    Put32(field, length);
    file.replace(14 + 4, 4, field);
    return file;
}

TEST(SmfReader, RefusesWhatIsNoSong) {
    const Track ok = Track().At(0, {0x90, 60, 100}).End();
    const Refusal cases[] = {
        {"empty file", "", song::kNotSmfMessage},
        {"RIFF header", "RIFF" + Smf(0, {ok}).substr(4), song::kNotSmfMessage},
        {"header chunk too short", "MThd" + std::string("\0\0\0\4\0\0\0\1", 8), song::kNotSmfMessage},
        {"format 2", Smf(2, {ok, ok}), song::kFormat2Message},
        {"format 0 with two tracks", Smf(0, {ok, ok}), song::kNotSmfMessage},
        {"division of zero", Smf(1, {ok}, 0), song::kNotSmfMessage},
        {"fewer tracks than the header counts", Header(1, 3) + Chunk("MTrk", ok.Body()),
         song::kTrackCountMessage},
        {"track length past the end", WithTrackLength(1000), song::kChunkPastEndMessage},
        {"file cut inside a track", Truncated(Smf(0, {ok}), 2), song::kChunkPastEndMessage},
        {"chunk header cut", Header(1, 2) + Chunk("MTrk", ok.Body()) + "MTr",
         song::kChunkPastEndMessage},
        {"event cut at the track's end", Smf(0, {Track().At(0, {0x90, 60})}), "途中で終わっています"},
        {"meta length past the track", Smf(0, {Track().At(0, {0xFF, 0x03, 0x05, 'a'})}),
         "途中で終わっています"},
        {"five-byte delta", Header(0, 1) + Chunk("MTrk", {0x80, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 100}),
         "4ﾊﾞｲﾄ"},
        {"running status with nothing to run", Smf(0, {Track().At(0, {60, 100}).End()}),
         "ｽﾃｰﾀｽのない"},
        {"status byte where data belongs", Smf(0, {Track().At(0, {0x90, 60, 0x90}).End()}),
         "ｽﾃｰﾀｽのない"},
        {"longer than a delta can span", Smf(0, {Track().At(0x0FFFFFFF, {0x90, 60, 1}).At(1, {0x80, 60, 0})}),
         "曲が長すぎます"},
        {"system common message in a file", Smf(0, {Track().At(0, {0xF2, 1, 2}).End()}),
         "使えないｽﾃｰﾀｽ"},
    };
    for (const Refusal &c : cases) {
        const song::SmfReadResult read = song::ParseSmf(c.file);
        EXPECT_EQ(read.song, nullptr) << c.what;
        EXPECT_NE(read.message.find(c.says), std::string::npos) << c.what << ": " << read.message;
    }
}

TEST(SmfReader, NamesTheBrokenTrack) {
    const Track ok = Track().At(0, {0x90, 60, 100}).End();
    const auto read = song::ParseSmf(Smf(1, {ok, ok, Track().At(0, {0xC0})}));
    EXPECT_EQ(read.message, "ﾄﾗｯｸ 3 が壊れています (途中で終わっています)");
}

TEST(SmfReader, KeepsEveryEventWithItsTickAndBytes) {
    Bytes longSysex(300, 0x11);
    longSysex.push_back(0xF7);
    const Track track = Track()
                            .Name("Piano")
                            .At(10, {0x90, 60, 100})
                            .At(5, {62, 90}) // running status
                            .Meta(0, 0x01, "a text between")
                            .At(0, {0x80, 60, 0})
                            .At(1, {64, 0}) // running status after a full status
                            .Sysex(3, 0xF0, longSysex)
                            .Sysex(0, 0xF7, {0xF0, 0x41, 0xF7})
                            .At(2, {0xC1, 5})
                            .At(0, {6}) // running status on a one-byte message
                            .End(7);
    std::string file = Header(1, 2) + Chunk("XFIH", {1, 2, 3}) + Chunk("MTrk", track.Body()) +
                       Chunk("MTrk", {}) + Chunk("junk", {9});
    const auto read = song::ParseSmf(file);
    ASSERT_NE(read.song, nullptr) << read.message;
    ASSERT_EQ(read.song->tracks.size(), 2u);
    EXPECT_TRUE(read.song->tracks[1].events.empty()) << "a track of no bytes is a track";
    const song::SmfTrack &t = read.song->tracks[0];
    struct Expected {
        std::uint32_t tick;
        std::uint8_t status;
        Bytes data;
    };
    const Expected expected[] = {
        {0, 0xFF, {'P', 'i', 'a', 'n', 'o'}}, {10, 0x90, {60, 100}}, {15, 0x90, {62, 90}},
        {15, 0xFF, {}}, {15, 0x80, {60, 0}}, {16, 0x80, {64, 0}}, {19, 0xF0, longSysex},
        {19, 0xF7, {0xF0, 0x41, 0xF7}}, {21, 0xC1, {5}}, {21, 0xC1, {6}}, {28, 0xFF, {}},
    };
    ASSERT_EQ(t.events.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.events[i].tick, expected[i].tick);
        EXPECT_EQ(t.events[i].status, expected[i].status);
        if (expected[i].status != 0xFF || !expected[i].data.empty()) {
            const auto data = t.DataOf(t.events[i]);
            EXPECT_EQ(Bytes(data.begin(), data.end()), expected[i].data);
        }
    }
    EXPECT_EQ(t.events[3].metaType, 0x01);
}

TEST(SmfReader, ATrackEndsAtItsEndOfTrack) {
    const Bytes track = Track().At(0, {0x90, 60, 100}).At(4, {60, 0}).End(2).Body();
    // What a chunk may hold after its End of Track: padding, a note, a broken event.
    for (const Bytes &after : {Bytes{0, 0, 0, 0}, Bytes{0, 0x90, 61, 100}, Bytes{5, 0xF2}}) {
        Bytes body = track;
        body.insert(body.end(), after.begin(), after.end());
        const auto read = song::ParseSmf(Header(0, 1) + Chunk("MTrk", body));
        ASSERT_NE(read.song, nullptr) << read.message;
        const auto &events = read.song->tracks[0].events;
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events.back().metaType, song::kMetaEndOfTrack);
        EXPECT_EQ(events.back().tick, 6u);
    }
}

TEST(SmfReader, TakesSmpteDivisionAndLongerHeaders) {
    const Track ok = Track().At(0, {0x90, 60, 100}).End();
    auto read = song::ParseSmf(Smf(0, {ok}, 0xE728)); // 25 frames of 40 ticks
    ASSERT_NE(read.song, nullptr) << read.message;
    EXPECT_TRUE(read.song->IsSmpte());

    std::string file = Smf(0, {ok});
    file[7] = 8; // two more header bytes, which a reader skips
    file.insert(14, "\0\0", 2);
    read = song::ParseSmf(file);
    ASSERT_NE(read.song, nullptr) << read.message;
    EXPECT_EQ(read.song->tracks[0].events.size(), 2u);
}

TEST(SmfReader, TellsSongFilesByTheirName) {
    EXPECT_TRUE(song::IsSongFileName("/a/b/Song.MID"));
    EXPECT_TRUE(song::IsSongFileName("x.midi"));
    EXPECT_FALSE(song::IsSongFileName("song.nn"));
    EXPECT_FALSE(song::IsSongFileName("/a.mid/readme"));
}

} // namespace
