#include "files/MmlWriter.h"

#include "FilesTestSupport.h"

#include "files/SaveAs.h"
#include "gs/PartParameters.h"

#include <array>
#include <cstdio>
#include <sstream>

namespace {

using files_test::WorkedExampleChannels;

std::string Mml(const ChannelBank &channels) {
    std::ostringstream out;
    WriteMml(out, channels);
    return out.str();
}

constexpr const char *kSectionsOnly = "/* Written by Sonvara */\n\n"
                                      "\n/*   Vibrato   */\n"
                                      "\n/*   Filter\t*/\n"
                                      "\n/*   Envelope  */\n";

TEST(MmlWriter, WorkedExampleIsWrittenExactly) {
    const std::string expected = "/* Written by Sonvara */\n"
                                 "\n"
                                 "0A C01 v100E127 H0  ,0@0   y91,40  y93,0\n"
                                 "0C C03 v110E90  H8  ,1@33  y91,0   y93,10\n"
                                 "\n"
                                 "/*   Vibrato   */\n"
                                 "0A N1,x08,64+0   N1,x09,64+0   N1,x0a,64+0\n"
                                 "0C N1,x08,64+10  N1,x09,64-5   N1,x0a,64+63\n"
                                 "\n"
                                 "/*   Filter\t*/\n"
                                 "0A N1,x20,64+0   N1,x21,64+0\n"
                                 "0C N1,x20,64-20  N1,x21,64+15\n"
                                 "\n"
                                 "/*   Envelope  */\n"
                                 "0A N1,x63,64+0   N1,x64,64+0   N1,x66,64+0\n"
                                 "0C N1,x63,64-64  N1,x64,64+12  N1,x66,64-3\n";
    EXPECT_EQ(Mml(WorkedExampleChannels()), expected);
}

TEST(MmlWriter, WithoutNamedChannelsOnlyTheHeadingsAreWritten) {
    ChannelBank channels;
    channels = DefaultChannelBank();
    EXPECT_EQ(Mml(channels), kSectionsOnly);
}

// One named channel at the defaults except for the change; the expected
// lines are its set-up line and its vibrato line.
struct MmlLineCase {
    const char *what;
    int index;
    std::string name; // raw bytes of the 12-byte field
    void (*change)(TChannelData &);
    std::string setupLine;
    std::string vibratoLine;
};

class MmlLineTable : public testing::TestWithParam<MmlLineCase> {};

TEST_P(MmlLineTable, LinesCarryTheNameAndTheNumbers) {
    const MmlLineCase &c = GetParam();
    ChannelBank channels;
    channels = DefaultChannelBank();
    std::copy(c.name.begin(), c.name.begin() + std::min(c.name.size(), kTrackNameSize),
              channels[c.index].TrackName);
    c.change(channels[c.index]);
    const std::string text = Mml(channels);
    EXPECT_NE(text.find("\n\n" + c.setupLine + "\n\n/*   Vibrato   */\n" + c.vibratoLine + "\n"),
              std::string::npos)
        << text;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MmlLineTable,
    testing::Values(MmlLineCase{"channel10", 9, "Drums", [](TChannelData &) {},
                                "Drums C10 v100E127 H0  ,0@0   y91,40  y93,0",
                                "Drums N1,x08,64+0   N1,x09,64+0   N1,x0a,64+0"},
                    MmlLineCase{"spacesInName", 8, "Piano L", [](TChannelData &) {},
                                "Piano L C09 v100E127 H0  ,0@0   y91,40  y93,0",
                                "Piano L N1,x08,64+0   N1,x09,64+0   N1,x0a,64+0"},
                    // ピアノ in Shift-JIS goes out as its own bytes
                    MmlLineCase{"shiftJisName", 0, "\x83\x73\x83\x41\x83\x6d",
                                [](TChannelData &) {},
                                "\x83\x73\x83\x41\x83\x6d C01 v100E127 H0  ,0@0   y91,40  y93,0",
                                "\x83\x73\x83\x41\x83\x6d N1,x08,64+0   N1,x09,64+0   N1,x0a,64+0"},
                    // a name from elsewhere that fills the field without its NUL
                    MmlLineCase{"nameWithoutTerminator", 15, "ABCDEFGHIJKLxyz",
                                [](TChannelData &) {},
                                "ABCDEFGHIJKL C16 v100E127 H0  ,0@0   y91,40  y93,0",
                                "ABCDEFGHIJKL N1,x08,64+0   N1,x09,64+0   N1,x0a,64+0"},
                    // held to what the .mid carries: MML2MID stops at H-1, and @-1
                    // shifts every later program number
                    MmlLineCase{"heldToWhatTheMidiFileHolds", 1, "W",
                                [](TChannelData &r) {
                                    r.Volume = 1000;
                                    r.Expression = -1;
                                    r.Variation = 1234;
                                    r.Map = -5;
                                    r.Program = -1;
                                    r.Reverb = 4000;
                                    r.Chorus = 128;
                                    r.VibRate = -100;
                                    r.VibDepth = 1000;
                                    r.VibDelay = -7;
                                },
                                "W C02 v127E0   H127,0@0   y91,127 y93,127",
                                "W N1,x08,64-64  N1,x09,64+63  N1,x0a,64-7"},
                    MmlLineCase{"edgesOfTheRangesStay", 1, "W",
                                [](TChannelData &r) {
                                    r.Volume = 0;
                                    r.Variation = 127;
                                    r.Map = 127;
                                    r.Program = 127;
                                    r.VibRate = -64;
                                    r.VibDepth = 63;
                                    r.VibDelay = 63;
                                },
                                "W C02 v0  E127 H127,127@127 y91,40  y93,0",
                                "W N1,x08,64-64  N1,x09,64+63  N1,x0a,64+63"}),
    [](const testing::TestParamInfo<MmlLineCase> &info) { return info.param.what; });

TEST(MmlWriter, UnnamedChannelsBetweenNamedOnesLeaveNoLines) {
    ChannelBank channels;
    channels = DefaultChannelBank();
    SetTrackName(channels[15], "Z");
    SetTrackName(channels[4], "E");
    const std::string text = Mml(channels);
    EXPECT_NE(text.find("\n\nE C05 v100E127 H0  ,0@0   y91,40  y93,0\n"
                        "Z C16 v100E127 H0  ,0@0   y91,40  y93,0\n\n"),
              std::string::npos);
    EXPECT_NE(text.find("\n/*   Envelope  */\nE N1,x63,64+0   N1,x64,64+0   N1,x66,64+0\n"
                        "Z N1,x63,64+0   N1,x64,64+0   N1,x66,64+0\n"),
              std::string::npos);
    EXPECT_TRUE(text.ends_with("Z N1,x63,64+0   N1,x64,64+0   N1,x66,64+0\n"));
}

// Every number of a channel's set-up and NRPN lines, as the .mid export puts
// them in that channel's track, in the MML's order.
std::vector<int> MidiFileNumbers(const ChannelBank &channels, int index) {
    const std::string smf = SaveAsBytes(SaveAsKind::Smf, channels);
    constexpr std::size_t kFirstChannelTrack = 14 + 8 + 4; // header, conductor track
    constexpr std::size_t kChannelTrack = 8 + 127;
    const std::size_t events =
        kFirstChannelTrack + kChannelTrack * static_cast<std::size_t>(index) + 8;
    auto byte = [&](std::size_t at) {
        return static_cast<int>(static_cast<unsigned char>(smf.at(events + at)));
    };
    // volume, expression, bank MSB, bank LSB: four bytes each; then the program
    std::vector<int> numbers{byte(3), byte(7), byte(11), byte(15), byte(18), byte(22), byte(26)};
    for (std::size_t nrpn = 0; nrpn < ParametersCarriedBy(Carrier::Nrpn).size(); ++nrpn)
        numbers.push_back(byte(27 + 12 * nrpn + 11) - kNrpnOffset);
    return numbers;
}

std::vector<int> MmlNumbers(const ChannelBank &channels) {
    const std::string text = Mml(channels);
    std::vector<int> numbers;
    int a, b, c, d, e, f, g;
    const std::size_t setup = text.find("X C01 ");
    EXPECT_EQ(std::sscanf(text.c_str() + setup, "X C01 v%d E%d H%d ,%d @%d y91,%d y93,%d", &a, &b,
                          &c, &d, &e, &f, &g),
              7);
    numbers = {a, b, c, d, e, f, g};
    for (const char *format : {"X N1,x08,64%d N1,x09,64%d N1,x0a,64%d", "X N1,x20,64%d N1,x21,64%d",
                               "X N1,x63,64%d N1,x64,64%d N1,x66,64%d"}) {
        int x = 0, y = 0, z = 0;
        const std::size_t line = text.find(std::string(format).substr(0, 9), setup + 1);
        const int read = std::sscanf(text.c_str() + line, format, &x, &y, &z);
        for (int i = 0; i < read; ++i)
            numbers.push_back(std::array{x, y, z}[i]);
    }
    return numbers;
}

TEST(MmlWriter, SetsTheModuleUpAsTheMidiFileDoesWhateverTheRecordHolds) {
    ChannelBank channels;
    channels = DefaultChannelBank();
    TChannelData &r = channels[0];
    SetTrackName(r, "X");
    int sign = 1;
    int size = 130;
    for (int *field : {&r.Volume, &r.Expression, &r.Variation, &r.Map, &r.Program, &r.Reverb,
                       &r.Chorus, &r.VibRate, &r.VibDepth, &r.VibDelay, &r.Cutoff, &r.Resonance,
                       &r.Attack, &r.Decay, &r.Release}) {
        *field = (sign = -sign) * size; // far outside on both sides, alternating
        size *= 3;
    }
    r.Program = -1;
    EXPECT_EQ(MmlNumbers(channels), MidiFileNumbers(channels, 0));
}

struct NameProblemCase {
    const char *what;
    std::vector<std::string> names; // channels 1, 2, ... ; "" leaves one unnamed
    std::vector<int> unreadable;
    std::vector<std::vector<int>> shared;
};

class NameProblemTable : public testing::TestWithParam<NameProblemCase> {};

TEST_P(NameProblemTable, ChannelsThatMml2midCannotCompileAreFound) {
    ChannelBank channels;
    channels = DefaultChannelBank();
    for (std::size_t i = 0; i < GetParam().names.size(); ++i)
        SetTrackName(channels[i], GetParam().names[i]);
    const MmlTrackNameProblems problems = FindMmlTrackNameProblems(channels);
    EXPECT_EQ(problems.unreadable, GetParam().unreadable);
    EXPECT_EQ(problems.shared, GetParam().shared);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameProblemTable,
    testing::Values(NameProblemCase{"LettersAndDigitLetter", {"0A", "B", "", "9A"}, {}, {}},
                    NameProblemCase{"Japanese", {"\x82\xa0"}, {1}, {}},
                    NameProblemCase{"LowerCase", {"A", "b"}, {2}, {}},
                    NameProblemCase{"Space", {"A B"}, {1}, {}},
                    NameProblemCase{"TwoTracksAtOnce", {"AB"}, {1}, {}},
                    NameProblemCase{"EveryTrack", {"?"}, {1}, {}},
                    NameProblemCase{"Word", {"Piano"}, {1}, {}},
                    NameProblemCase{"TwoDigits", {"10"}, {1}, {}},
                    NameProblemCase{"SubTrackAfterItsTrack", {"A", "1A"}, {}, {}},
                    NameProblemCase{"SubTrackBeforeItsTrack", {"1A", "A"}, {1}, {}},
                    NameProblemCase{"SameName", {"0C", "D", "0C"}, {}, {{1, 3}}},
                    NameProblemCase{
                        "LetterAndZeroLetterAreOneTrack", {"A", "", "0A"}, {}, {{1, 3}}},
                    NameProblemCase{"TwoPairs", {"C", "D", "C", "D", "x"}, {5}, {{1, 3}, {2, 4}}}),
    [](const testing::TestParamInfo<NameProblemCase> &info) { return info.param.what; });

TEST(MmlWriter, WarningNamesTheChannelsLineByLine) {
    EXPECT_EQ(MmlTrackNameWarning({}), "");
    EXPECT_EQ(MmlTrackNameWarning({{2, 5}, {{1, 3}, {4, 16}}}),
              "ﾁｬﾈﾙ 2, 5 のﾄﾗｯｸ名はMML2MIDで使えません\n"
              "ﾁｬﾈﾙ 1, 3 のﾄﾗｯｸ名が同じです\n"
              "ﾁｬﾈﾙ 4, 16 のﾄﾗｯｸ名が同じです");
}

} // namespace
