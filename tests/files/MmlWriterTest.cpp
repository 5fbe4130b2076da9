#include "MmlWriter.h"

#include "FilesTestSupport.h"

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
    channels.fill(DefaultChannelValues());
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
    channels.fill(DefaultChannelValues());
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
                    MmlLineCase{"widerThanTheirFields", 1, "W",
                                [](TChannelData &r) {
                                    r.Volume = 1000;
                                    r.Expression = -1;
                                    r.Variation = 1234;
                                    r.Program = -1;
                                    r.Reverb = 4000;
                                    r.VibRate = -100;
                                    r.VibDepth = 1000;
                                    r.VibDelay = -7;
                                },
                                "W C02 v1000E-1  H1234,0@-1  y91,4000 y93,0",
                                "W N1,x08,64-100 N1,x09,64+1000 N1,x0a,64-7"}),
    [](const testing::TestParamInfo<MmlLineCase> &info) { return info.param.what; });

TEST(MmlWriter, UnnamedChannelsBetweenNamedOnesLeaveNoLines) {
    ChannelBank channels;
    channels.fill(DefaultChannelValues());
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

} // namespace
