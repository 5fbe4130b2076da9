/*
 * Tests the catalogue rules on plain inputs: which program-list file a channel, map and variation
 * pick, how 16-byte tone records are read and matched, when and how a variation's own names
 * replace a list line's name, how map-list lines parse, and where menu columns break.
 */
#include "core/AppErrors.h"
#include "catalogue/MapList.h"
#include "ui/widgets/MenuColumns.h"
#include "catalogue/ProgramList.h"
#include "catalogue/ProgramNames.h"
#include "catalogue/ToneCatalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

struct ListCase {
    bool drum;
    std::string map;
    std::string variation;
    std::string expected;
};

class ProgramListRule : public testing::TestWithParam<ListCase> {};

TEST_P(ProgramListRule, PicksTheListForChannelAndBank) {
    // Only the SC-55 map has its own drum list in this fixture.
    const std::set<std::string> present{"/app/data/1-drum.dat"};
    // The existence check is passed in, so each expected path follows from the set above and no
    // file is touched.
    const auto exists = [&](const std::string &path) { return present.count(path) > 0; };
    const auto &c = GetParam();
    EXPECT_EQ(ProgramListFile("/app/", c.drum, c.map, c.variation, exists), "/app/" + c.expected);
}

// Outside drums only map 1 with variation 126 or 127 has a list of its own, and "01" is read as 1;
// a drum map with no file in the set falls back to 0-drum.dat.
INSTANTIATE_TEST_SUITE_P(
    Banks, ProgramListRule,
    testing::Values(ListCase{false, "0", "0", "data/program.dat"},
                    ListCase{false, "1", "126", "data/cm-64pcm.dat"},
                    ListCase{false, "1", "127", "data/cm-64la.dat"},
                    ListCase{false, "01", "126", "data/cm-64pcm.dat"},
                    ListCase{false, "1", "8", "data/program.dat"},
                    ListCase{false, "2", "127", "data/program.dat"},
                    // the variation is not looked at unless the map is 1
                    ListCase{false, "2", "x", "data/program.dat"},
                    ListCase{true, "1", "126", "data/1-drum.dat"},
                    ListCase{true, "2", "0", "data/0-drum.dat"},
                    // the drum list takes the map text as typed
                    ListCase{true, "01", "0", "data/0-drum.dat"},
                    ListCase{true, "x", "y", "data/0-drum.dat"}));

// A map that is no number throws, and a variation does so only with map 1, the one case that reads
// it.
TEST(ProgramListRule, BadNumbersRaiseTheConversionError) {
    const auto none = [](const std::string &) { return false; };
    EXPECT_THROW(ProgramListFile("/app/", false, "x", "0", none), EConvertError);
    EXPECT_THROW(ProgramListFile("/app/", false, "1", "y", none), EConvertError);
}

TEST(ToneCatalogue, ReadsWholeRecordsAndIgnoresTheTail) {
    std::string bytes;
    // A record is 4 bytes (variation, map, program and one byte not checked here), then a 12-byte
    // name: here variation 8, map 1, program 0.
    bytes += std::string("\x08\x01\x00\x7f", 4) + std::string("Piano 1w\0\0\0\0", 12);
    bytes += std::string("\x10\x02\x05\x55", 4) + "ABCDEFGHIJKL"; // a name filling all 12 bytes
    // Eight bytes make no whole 16-byte record, so they give no entry.
    bytes += std::string(8, 'z');                                  // a short tail
    const auto entries = ParseToneCatalogue(bytes);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Variation, 8);
    EXPECT_EQ(entries[0].Map, 1);
    EXPECT_EQ(entries[0].Program, 0);
    // The caption is the variation in three digits, a colon, then the name up to its terminator or
    // 12 bytes.
    EXPECT_EQ(VariationCaption(entries[0]), "008:Piano 1w");
    EXPECT_EQ(VariationCaption(entries[1]), "016:ABCDEFGHIJKL");
}

TEST(ToneCatalogue, MatchesMapAndProgramInCatalogueOrder) {
    std::string bytes;
    for (int variation : {0, 8, 16, 8})
        bytes += std::string{static_cast<char>(variation), 1, 0, 0} + std::string(12, '\0');
    bytes += std::string{0, 2, 0, 0} + std::string(12, '\0');
    const auto catalogue = ParseToneCatalogue(bytes);
    // All four map-1, program-0 records match in file order, the repeated variation 8 last; the
    // map-2 record does not.
    const auto matches = MatchingTones(catalogue, 1, 0);
    ASSERT_EQ(matches.size(), 4u); // duplicates stay
    EXPECT_EQ(matches[3]->Variation, 8);
    // An unreadable file gives no catalogue at all rather than an empty one.
    EXPECT_TRUE(MatchingTones(catalogue, 1, -1).empty());
    EXPECT_FALSE(ReadToneCatalogue("/nonexistent/tones.dat").has_value());
}

// The arguments are drum flag, map and variation: a melodic channel shows the variation's names
// unless it is kCapitalVariation or map 1 with 126.
TEST(ProgramNames, OnlyAVariationOfTheGeneralListTakesItsOwnNames) {
    EXPECT_TRUE(ShowsVariationNames(false, 2, 8));
    EXPECT_TRUE(ShowsVariationNames(false, 1, 125));
    EXPECT_FALSE(ShowsVariationNames(false, 2, kCapitalVariation));
    EXPECT_FALSE(ShowsVariationNames(true, 2, 8));     // drum sets
    EXPECT_FALSE(ShowsVariationNames(false, 1, 126));  // the CM-64 lists are their own
    EXPECT_TRUE(ShowsVariationNames(false, 2, 126));   // no CM-64 set outside map 1
}

namespace {
// The name starts zeroed and strncpy copies at most 12 bytes, so a 12-character name fills the
// field with no terminator.
TToneEntry Tone(int variation, int map, int program, const char *name) {
    TToneEntry tone{static_cast<std::uint8_t>(variation), static_cast<std::uint8_t>(map),
                    static_cast<std::uint8_t>(program), {}};
    std::strncpy(tone.ToneName, name, 12);
    return tone;
}

struct NamingCase {
    const char *name;
    std::string line;
    std::vector<TToneEntry> catalogue;
    std::string shown;
};

// Lets the framework print a case by its name.
std::ostream &operator<<(std::ostream &out, const NamingCase &c) {
    return out << c.name;
}
} // namespace

class VariationNames : public testing::TestWithParam<NamingCase> {};

// Program 1 of map 2, variation 8, in a list of three.
TEST_P(VariationNames, KeepTheLinesNumber) {
    const NamingCase &c = GetParam();
    const std::vector<std::string> lines{"001 Piano 1", c.line, "003 Piano 3"};
    // Program 1 is the second line; a tone of map 2, variation 8 and program 1 renames it, the
    // first such tone winning. The leading number and its spacing stay, a bare number gains a
    // space, and a line without one becomes the name alone.
    const auto named = WithVariationNames(lines, c.catalogue, 2, 8);
    EXPECT_EQ(named, (std::vector<std::string>{"001 Piano 1", c.shown, "003 Piano 3"}));
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, VariationNames,
    testing::Values(
        NamingCase{"OwnTone", "002 Piano 2", {Tone(8, 2, 1, "Piano 2w")}, "002 Piano 2w"},
        NamingCase{"FirstOfTwo", "002 Piano 2", {Tone(8, 2, 1, "First"), Tone(8, 2, 1, "Second")},
                   "002 First"},
        NamingCase{"NoToneForTheBank",
                   "002 Piano 2",
                   {Tone(0, 2, 1, "Capital"), Tone(16, 2, 1, "Other var"), Tone(8, 1, 1, "Other map")},
                   "002 Piano 2"},
        NamingCase{"FullTwelveByteName", "002 Piano 2", {Tone(8, 2, 1, "ABCDEFGHIJKL")},
                   "002 ABCDEFGHIJKL"},
        NamingCase{"ShiftJisName", "002 Piano 2", {Tone(8, 2, 1, "\x83\x73\x83\x41\x83\x6d")},
                   "002 \x83\x73\x83\x41\x83\x6d"},
        NamingCase{"NumberAndSpacingAsWritten", "  2\tPiano 2", {Tone(8, 2, 1, "Piano 2w")},
                   "  2\tPiano 2w"},
        NamingCase{"NumberWithoutASpace", "002", {Tone(8, 2, 1, "Piano 2w")}, "002 Piano 2w"},
        NamingCase{"NoNumber", "Piano 2", {Tone(8, 2, 1, "Piano 2w")}, "Piano 2w"},
        NamingCase{"EmptyLine", "", {Tone(8, 2, 1, "Piano 2w")}, "Piano 2w"},
        NamingCase{"ProgramBeyondTheList", "002 Piano 2", {Tone(8, 2, 3, "Past")}, "002 Piano 2"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MapList, LinesBecomeItemsOrSeparators) {
    // The tag is the leading number, zeros and spaces allowed; the caption keeps the line exactly
    // as written.
    EXPECT_EQ(ParseMapLine("001 SC-55").tag, 1);
    EXPECT_EQ(ParseMapLine("  1").tag, 1);
    EXPECT_EQ(ParseMapLine("7").tag, 7);
    EXPECT_EQ(ParseMapLine("126 CM-64 PCM").tag, 126);
    EXPECT_EQ(ParseMapLine("002 ＳＣ－８８").caption, "002 ＳＣ－８８");
    EXPECT_TRUE(ParseMapLine("-").separator);
    EXPECT_THROW(ParseMapLine("1 x"), EConvertError);
    // An empty line or one with no leading digit throws.
    EXPECT_THROW(ParseMapLine(""), EConvertError);
    EXPECT_THROW(ParseMapLine("ＳＣ"), EConvertError);
}

TEST(MenuColumns, EverySixteenthItemBreaksUnlessItIsASeparator) {
    // Breaks fall on each nonzero multiple of 16, and never on a separator.
    EXPECT_FALSE(StartsNewColumn(0, false));
    EXPECT_FALSE(StartsNewColumn(15, false));
    EXPECT_TRUE(StartsNewColumn(16, false));
    EXPECT_TRUE(StartsNewColumn(32, false));
    EXPECT_FALSE(StartsNewColumn(16, true));
    EXPECT_FALSE(StartsNewColumn(17, false));
}
