/*
 * TakeSoundFontOption removes --soundfont and its value from an argument list. The value may be
 * the next argument or follow "=". It returns the path, a problem text, and the untouched rest.
 * SoundFontFromArguments does the same on argc and argv after skipping the program name. It writes
 * any problem to the given stream and returns an empty path then.
 */
#include "SoundFontOption.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {
using Args = std::vector<std::string>;

// wrong expects a non-empty problem. rest is what stays after the option and its value are
// removed.
struct OptionCase {
    std::string name;
    Args arguments;
    std::string path;
    bool wrong;
    Args rest;
};

std::ostream &operator<<(std::ostream &out, const OptionCase &c) {
    return out << c.name;
}

class SoundFontOptionTable : public testing::TestWithParam<OptionCase> {};

TEST_P(SoundFontOptionTable, TakesTheOptionAndLeavesTheRest) {
    const OptionCase &c = GetParam();
    const SoundFontOption option = TakeSoundFontOption(c.arguments);
    EXPECT_EQ(option.path, c.path);
    EXPECT_EQ(!option.problem.empty(), c.wrong) << option.problem;
    EXPECT_EQ(option.rest, c.rest);
}

// The last occurrence wins, and the next argument is taken as the value even when it looks like an
// option. A missing or empty value is a problem, yet the option is still removed from rest.
// "--soundfonts" is a different option and is left alone.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SoundFontOptionTable,
    testing::Values(
        OptionCase{"None", {}, "", false, {}},
        OptionCase{
            "OtherArgumentsOnly", {"song.nn", "--version"}, "", false, {"song.nn", "--version"}},
        OptionCase{"SeparateValue", {"--soundfont", "my gs.sf2"}, "my gs.sf2", false, {}},
        OptionCase{"JoinedValue", {"--soundfont=/a/b.sf3"}, "/a/b.sf3", false, {}},
        OptionCase{
            "AmongOthers", {"a.nn", "--soundfont", "x.sf2", "b"}, "x.sf2", false, {"a.nn", "b"}},
        OptionCase{
            "LastOneCounts", {"--soundfont=a.sf2", "--soundfont", "b.sf2"}, "b.sf2", false, {}},
        OptionCase{"ValueLooksLikeAnOption", {"--soundfont", "--help"}, "--help", false, {}},
        OptionCase{"MissingValue", {"song.nn", "--soundfont"}, "", true, {"song.nn"}},
        OptionCase{"EmptyJoinedValue", {"--soundfont="}, "", true, {}},
        OptionCase{"EmptySeparateValue", {"--soundfont", ""}, "", true, {}},
        OptionCase{
            "SimilarOptionIsNotIt", {"--soundfonts", "x"}, "", false, {"--soundfonts", "x"}}),
    [](const auto &info) { return info.param.name; });

TEST(SoundFontFromArguments, SkipsTheProgramNameAndReportsAWrongOption) {
    const char *good[]{"sonvara", "--soundfont", "gs.sf2"};
    std::ostringstream quiet;
    // A good option writes nothing to the stream.
    EXPECT_EQ(SoundFontFromArguments(3, good, quiet), "gs.sf2");
    EXPECT_EQ(quiet.str(), "");

    const char *wrong[]{"sonvara", "--soundfont"};
    std::ostringstream err;
    EXPECT_EQ(SoundFontFromArguments(2, wrong, err), "");
    // A missing value gives an empty path and one warning line, which says the default soundfont
    // plays.
    EXPECT_EQ(err.str(), "sonvara: --soundfont needs a FILE; playing the default soundfont.\n");
}
} // namespace
