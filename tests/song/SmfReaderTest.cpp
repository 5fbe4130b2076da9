// The reader: what it refuses and why, and that what it keeps is every
// event with its tick and bytes.

#include "song/SmfReader.h"
#include "song/SongMessages.h"
#include "SmfBuilder.h"

#include <gtest/gtest.h>

namespace {

using namespace song_test;

// One file the reader must refuse, and the exact message it must give.
struct Refusal {
    const char *what;
    std::string file;
    std::string message;
};

// Drops the last `cut` bytes; `cut` must not exceed the file's size.
std::string Truncated(std::string file, std::size_t cut) { return file.substr(0, file.size() - cut); }

// Offset 14 is past the 14-byte MThd chunk (type, length, six data bytes), and 4 more skips
// "MTrk". So this rewrites the first track chunk's length and assumes a six-byte header.
std::string WithTrackLength(std::string file, std::uint32_t length) {
    std::string field;
    Put32(field, length);
    file.replace(14 + 4, 4, field);
    return file;
}

// Byte 7 is the low byte of the header chunk's length; 100 makes the header claim bytes the file
// does not have.
std::string LongHeader(std::string file) {
    file[7] = 100;
    return file;
}

// The refusal text for a broken track, numbered from 1, with its reason in parentheses.
std::string Broken(int track, std::string_view why) {
    return "ﾄﾗｯｸ " + std::to_string(track) + " が壊れています (" + std::string(why) + ")";
}

TEST(SmfReader, RefusesWhatIsNoSongOrGivesNothing) {
    const Track ok = Track().At(0, {0x90, 60, 100}).End();
    const std::string notSmf(song::kNotSmfMessage);
    const std::string noTrack(song::kNoTrackMessage);
    const std::string zeroDivision(song::kZeroDivisionMessage);
    // Division 0xE700 is SMPTE: frames in the high byte and 0 ticks a frame, so it counts as zero.
    // Cutting 6 of the 8 body bytes of `ok` leaves only delta 0 and status 0x90, so not one event
    // is whole.
    const Refusal cases[] = {
        {"empty file", "", notSmf},
        {"RIFF header", "RIFF" + Smf(0, {ok}).substr(4), notSmf},
        {"header chunk too short", "MThd" + std::string("\0\0\0\4\0\0\0\1", 8), notSmf},
        {"header chunk past the end", LongHeader(Smf(1, {ok})),
         std::string(song::kChunkPastEndMessage)},
        {"format 2", Smf(2, {ok, ok}), std::string(song::kFormat2Message)},
        {"format 3", Smf(3, {ok}), "ﾌｫｰﾏｯﾄ 3 というｿﾝｸﾞはありません"},
        {"division of zero", Smf(1, {ok}, 0), zeroDivision},
        {"SMPTE division of no ticks a frame", Smf(1, {ok}, 0xE700), zeroDivision},
        {"no track counted", Header(1, 0) + Chunk("MTrk", ok.Body()), noTrack},
        {"no track chunk", Header(1, 2) + Chunk("junk", ok.Body()), noTrack},
        {"chunk header cut", Header(1, 1) + "MTr", noTrack},
        {"event cut at the track's end", Smf(0, {Track().At(0, {0x90, 60})}),
         Broken(1, "途中で終わっています")},
        {"file cut in the first event", Truncated(Smf(0, {ok}), 6),
         Broken(1, song::kChunkPastEndMessage)},
        {"meta length past the track", Smf(0, {Track().At(0, {0xFF, 0x03, 0x05, 'a'})}),
         Broken(1, "途中で終わっています")},
        {"five-byte delta",
         Header(0, 1) + Chunk("MTrk", {0x80, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 100}),
         Broken(1, "可変長の数が4ﾊﾞｲﾄを越えています")},
        {"running status with nothing to run", Smf(0, {Track().At(0, {60, 100}).End()}),
         Broken(1, "ｽﾃｰﾀｽのないﾃﾞｰﾀがあります")},
        {"status byte where data belongs", Smf(0, {Track().At(0, {0x90, 60, 0x90}).End()}),
         Broken(1, "ﾃﾞｰﾀの途中にｽﾃｰﾀｽがあります")},
        {"status byte in a song position", Smf(0, {Track().At(0, {0xF2, 1, 0x90}).End()}),
         Broken(1, "ﾃﾞｰﾀの途中にｽﾃｰﾀｽがあります")},
        {"every track broken: the first is named",
         Smf(1, {Track().At(0, {60, 100}), Track().At(0, {0xC0})}),
         Broken(1, "ｽﾃｰﾀｽのないﾃﾞｰﾀがあります")},
    };
    // A refusal gives no song, exactly its message, and no repairs.
    for (const Refusal &c : cases) {
        const song::SmfReadResult read = song::ParseSmf(c.file);
        EXPECT_EQ(read.song, nullptr) << c.what;
        EXPECT_EQ(read.message, c.message) << c.what;
        EXPECT_TRUE(read.repairs.empty()) << c.what;
    }
}

// An expected event: absolute tick, status as kept (running status filled in), and the bytes after
// it.
struct Event {
    std::uint32_t tick;
    std::uint8_t status;
    Bytes data;
};

// `track` counts from 0, while the repair texts count tracks from 1.
struct Repaired {
    const char *what;
    std::string file;
    std::size_t track; // whose events are checked, from 0
    std::vector<Event> events;
    std::vector<std::string> repairs;
    int format = 0; // as read
};

// The size is asserted first, so the loop never indexes past the events that were read. Data is
// compared through DataOf, not against the stored event.
void ExpectEvents(const song::SmfTrack &track, const std::vector<Event> &expected) {
    ASSERT_EQ(track.events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(track.events[i].tick, expected[i].tick);
        EXPECT_EQ(track.events[i].status, expected[i].status);
        const auto data = track.DataOf(track.events[i]);
        EXPECT_EQ(Bytes(data.begin(), data.end()), expected[i].data);
    }
}

// Each repair a player makes: the events as it plays them, and one line for
// each kind of repair and track.
TEST(SmfReader, RepairsWhatPlayersReadAndSaysWhat) {
    const Track ok = Track().At(0, {0x90, 60, 100}).End();
    // The End of Track every whole `ok` track finishes with, at tick 0.
    const Event end = {0, 0xFF, {}};
    const Track noteOnOff = Track().At(0, {0x90, 60, 100}).At(4, {0x80, 60, 0}).End();
    // Ticks accumulate deltas even over skipped bytes. In the system common case, F2, F1 and F3
    // sit at ticks 2, 3 and 4, so the notes land at 0, 3 and 5. The three skips yield one line
    // with a count, not three lines.
    const Repaired cases[] = {
        {"running status after a meta event",
         Smf(0, {Track().At(0, {0x90, 60, 100}).Meta(2, 0x01, "x").At(3, {62, 90}).End()}),
         0,
         {{0, 0x90, {60, 100}}, {2, 0xFF, {'x'}}, {5, 0x90, {62, 90}}, {5, 0xFF, {}}},
         {"ﾄﾗｯｸ 1: ﾒﾀｲﾍﾞﾝﾄの後のﾗﾝﾆﾝｸﾞｽﾃｰﾀｽを続けました"}},
        {"running status after system exclusive, twice",
         Smf(0, {Track()
                     .At(0, {0xB0, 7, 100})
                     .Sysex(0, 0xF0, {0x7E, 0x7F, 0x09, 0x01, 0xF7})
                     .At(1, {11, 90})
                     .Sysex(0, 0xF7, {0xF8})
                     .At(1, {7, 80})
                     .End()}),
         0,
         {{0, 0xB0, {7, 100}},
          {0, 0xF0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}},
          {1, 0xB0, {11, 90}},
          {1, 0xF7, {0xF8}},
          {2, 0xB0, {7, 80}},
          {2, 0xFF, {}}},
         {"ﾄﾗｯｸ 1: ｼｽﾃﾑｴｸｽｸﾙｰｼﾌﾞの後のﾗﾝﾆﾝｸﾞｽﾃｰﾀｽを続けました (2回)"}},
        {"system common messages with their data",
         Smf(0, {Track()
                     .At(0, {0x90, 60, 100})
                     .At(2, {0xF2, 0x10, 0x20})
                     .At(1, {61, 100})
                     .At(0, {0xF1, 0x05})
                     .At(1, {0xF3, 0x01})
                     .At(1, {62, 100})
                     .End()}),
         0,
         {{0, 0x90, {60, 100}}, {3, 0x90, {61, 100}}, {5, 0x90, {62, 100}}, {5, 0xFF, {}}},
         {"ﾄﾗｯｸ 1: ｼｽﾃﾑｺﾓﾝ/ﾘｱﾙﾀｲﾑﾒｯｾｰｼﾞを読み飛ばしました (3回)"}},
        {"real-time and undefined status bytes alone",
         Smf(0, {Track()
                     .At(0, {0xC3, 5})
                     .At(0, {0xF8})
                     .At(0, {0xFA})
                     .At(0, {0xFB})
                     .At(0, {0xFC})
                     .At(0, {0xFE})
                     .At(0, {0xF6})
                     .At(0, {0xF4})
                     .At(0, {0xF5})
                     .At(0, {0xF9})
                     .At(1, {0xFD})
                     .At(0, {6})
                     .End()}),
         0,
         {{0, 0xC3, {5}}, {1, 0xC3, {6}}, {1, 0xFF, {}}},
         {"ﾄﾗｯｸ 1: ｼｽﾃﾑｺﾓﾝ/ﾘｱﾙﾀｲﾑﾒｯｾｰｼﾞを読み飛ばしました (10回)"}},
        {"several kinds in one track, each once",
         Smf(0, {Track().At(0, {0x90, 60, 100}).At(0, {0xF8}).Name("n").At(1, {60, 0}).End()}),
         0,
         {{0, 0x90, {60, 100}}, {0, 0xFF, {'n'}}, {1, 0x90, {60, 0}}, {1, 0xFF, {}}},
         {"ﾄﾗｯｸ 1: ﾒﾀｲﾍﾞﾝﾄの後のﾗﾝﾆﾝｸﾞｽﾃｰﾀｽを続けました",
          "ﾄﾗｯｸ 1: ｼｽﾃﾑｺﾓﾝ/ﾘｱﾙﾀｲﾑﾒｯｾｰｼﾞを読み飛ばしました"}},
        {"last chunk one byte short, in its last event",
         Truncated(Smf(1, {ok, noteOnOff}), 1),
         1,
         {{0, 0x90, {60, 100}}, {4, 0x80, {60, 0}}},
         {"ﾄﾗｯｸ 2: ﾌｧｲﾙがﾁｬﾝｸの途中で終わっているので、揃っているｲﾍﾞﾝﾄまで読みました"},
         1},
        {"last chunk longer than the file, cut between events",
         WithTrackLength(Smf(0, {ok}), 1000),
         0,
         {{0, 0x90, {60, 100}}, end},
         {"ﾄﾗｯｸ 1: ﾌｧｲﾙがﾁｬﾝｸの途中で終わっているので、揃っているｲﾍﾞﾝﾄまで読みました"}},
        {"a track cut inside its chunk, the next still read",
         Smf(1, {Track().At(0, {0x90, 60, 100}).At(1, {0xC0}), ok}),
         1,
         {{0, 0x90, {60, 100}}, end},
         {"ﾄﾗｯｸ 1: 壊れたところ (途中で終わっています) より前だけを読みました"},
         1},
        {"data with no status after a name",
         Smf(1, {ok, Track().Name("n").At(0, {60, 100}).End()}),
         1,
         {{0, 0xFF, {'n'}}},
         {"ﾄﾗｯｸ 2: 壊れたところ (ｽﾃｰﾀｽのないﾃﾞｰﾀがあります) より前だけを読みました"},
         1},
        {"a track broken before its first event beside one read",
         Smf(1, {ok, Track().At(0, {0x90, 60, 0x90})}),
         1,
         {},
         {"ﾄﾗｯｸ 2: 壊れたところ (ﾃﾞｰﾀの途中にｽﾃｰﾀｽがあります) より前だけを読みました"},
         1},
        {"longer than a delta can span",
         Smf(0, {Track().At(0x0FFFFFFF, {0x90, 60, 1}).At(1, {0x80, 60, 0})}),
         0,
         {{0x0FFFFFFF, 0x90, {60, 1}}},
         {"ﾄﾗｯｸ 1: 壊れたところ (曲が長すぎます) より前だけを読みました"}},
        {"five-byte delta after an event",
         Header(0, 1) + Chunk("MTrk", {0x00, 0x90, 60, 100, 0x80, 0x80, 0x80, 0x80, 0x00}),
         0,
         {{0, 0x90, {60, 100}}},
         {"ﾄﾗｯｸ 1: 壊れたところ (可変長の数が4ﾊﾞｲﾄを越えています) より前だけを読みました"}},
        {"fewer tracks than the header counts",
         Header(1, 3) + Chunk("MTrk", ok.Body()),
         0,
         {{0, 0x90, {60, 100}}, end},
         {"ﾍｯﾀﾞのﾄﾗｯｸ数は 3 ですが、1 ﾄﾗｯｸしかないので、それだけを読みました"},
         1},
        {"a chunk header cut after the last whole track",
         Header(1, 2) + Chunk("MTrk", ok.Body()) + "MTr",
         0,
         {{0, 0x90, {60, 100}}, end},
         {"ﾍｯﾀﾞのﾄﾗｯｸ数は 2 ですが、1 ﾄﾗｯｸしかないので、それだけを読みました"},
         1},
        {"format 0 with two tracks",
         Smf(0, {ok, noteOnOff}),
         1,
         {{0, 0x90, {60, 100}}, {4, 0x80, {60, 0}}, {4, 0xFF, {}}},
         {"ﾄﾗｯｸが 2 あるﾌｫｰﾏｯﾄ 0 のｿﾝｸﾞをﾌｫｰﾏｯﾄ 1 として読みました"},
         1},
    };
    // Every case must give a song with no refusal message, the format as read, the chosen track's
    // events, and the repair lines in order.
    for (const Repaired &c : cases) {
        SCOPED_TRACE(c.what);
        const song::SmfReadResult read = song::ParseSmf(c.file);
        ASSERT_NE(read.song, nullptr) << read.message;
        EXPECT_EQ(read.message, "");
        EXPECT_EQ(read.song->format, c.format);
        ASSERT_LT(c.track, read.song->tracks.size());
        ExpectEvents(read.song->tracks[c.track], c.events);
        std::vector<std::string> lines;
        for (const song::SmfRepair &repair : read.repairs)
            lines.push_back(repair.text);
        EXPECT_EQ(lines, c.repairs);
    }
}

// Track repairs come before file-wide ones, which carry track 0. The report is a title line and
// one line per repair, joined by newlines with none at the end; an empty list gives an empty
// string.
TEST(SmfReader, ListsTheRepairsUnderATitle) {
    const Track ok = Track().At(0, {0x90, 60, 100}).End();
    const auto read = song::ParseSmf(Smf(0, {ok, Track().At(0, {0xF8}).End()}));
    ASSERT_NE(read.song, nullptr) << read.message;
    ASSERT_EQ(read.repairs.size(), 2u);
    EXPECT_EQ(read.repairs[0].track, 2);
    EXPECT_EQ(read.repairs[1].track, 0);
    EXPECT_EQ(song::RepairReport(read.repairs),
              "ｿﾝｸﾞの読み込みで直したところ\n"
              "ﾄﾗｯｸ 2: ｼｽﾃﾑｺﾓﾝ/ﾘｱﾙﾀｲﾑﾒｯｾｰｼﾞを読み飛ばしました\n"
              "ﾄﾗｯｸが 2 あるﾌｫｰﾏｯﾄ 0 のｿﾝｸﾞをﾌｫｰﾏｯﾄ 1 として読みました");
    EXPECT_EQ(song::RepairReport({}), "");
}

// A flag already set stops the read before any song is built; the same file reads once the flag is
// clear.
TEST(SmfReader, AReadAskedToStopGivesNoSong) {
    const std::string file = Smf(1, {Track().At(0, {0x90, 60, 100}).End()});
    std::atomic<bool> stop = true;
    const auto stopped = song::ParseSmf(file, &stop);
    EXPECT_EQ(stopped.song, nullptr);
    EXPECT_EQ(stopped.message, song::kReadStoppedMessage);
    stop = false;
    EXPECT_NE(song::ParseSmf(file, &stop).song, nullptr);
}

// Worked ticks: name 0, then 10, 10+5=15, the text meta at 15, 15, 16, 16+3=19 twice, 21 twice,
// and 21+7=28 for End of Track. The 300-byte sysex checks a length that needs two bytes.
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
    // The header counts 2 tracks. The chunks named XFIH and junk are skipped without a repair, and
    // the empty MTrk still counts as the second track.
    std::string file = Header(1, 2) + Chunk("XFIH", {1, 2, 3}) + Chunk("MTrk", track.Body()) +
                       Chunk("MTrk", {}) + Chunk("junk", {9});
    const auto read = song::ParseSmf(file);
    ASSERT_NE(read.song, nullptr) << read.message;
    EXPECT_TRUE(read.repairs.empty());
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
        // The text meta and End of Track are listed with no bytes. Only their status is compared
        // here, and the text meta is told apart by its meta type at index 3.
        if (expected[i].status != 0xFF || !expected[i].data.empty()) {
            const auto data = t.DataOf(t.events[i]);
            EXPECT_EQ(Bytes(data.begin(), data.end()), expected[i].data);
        }
    }
    EXPECT_EQ(t.events[3].metaType, 0x01);
}

// Whatever follows End of Track in the chunk is ignored, even bytes that would be broken. The
// track ends at tick 0+4+2 = 6 with its three events.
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
    // 0xE7 in the high byte is -25 frames, and 0x28 is 40 ticks a frame.
    auto read = song::ParseSmf(Smf(0, {ok}, 0xE728)); // 25 frames of 40 ticks
    ASSERT_NE(read.song, nullptr) << read.message;
    EXPECT_TRUE(read.song->IsSmpte());

    std::string file = Smf(0, {ok});
    // The header length becomes 8, and two filler bytes go in at 14, the end of the six standard
    // fields, so the track chunk still follows the header.
    file[7] = 8; // two more header bytes, which a reader skips
    file.insert(14, "\0\0", 2);
    read = song::ParseSmf(file);
    ASSERT_NE(read.song, nullptr) << read.message;
    EXPECT_EQ(read.song->tracks[0].events.size(), 2u);
}

// Judged by the last path component's extension, with case ignored: a directory named like a song
// file does not count.
TEST(SmfReader, TellsSongFilesByTheirName) {
    EXPECT_TRUE(song::IsSongFileName("/a/b/Song.MID"));
    EXPECT_TRUE(song::IsSongFileName("x.midi"));
    EXPECT_FALSE(song::IsSongFileName("song.nn"));
    EXPECT_FALSE(song::IsSongFileName("/a.mid/readme"));
}

} // namespace
