/*
 * SplitLines cuts raw bytes into lines at CRLF, LF or CR and stops at the first NUL, passing every
 * other byte through unchanged. LoadLines raises EFOpenError naming the full path when the file
 * cannot be opened.
 */
#include "core/AppErrors.h"
#include "core/LineList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Lines = std::vector<std::string>;

struct SplitCase {
    std::string bytes;
    Lines expected;
};

class SplitTable : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, SplitsAtEveryKindOfLineEnd) { EXPECT_EQ(SplitLines(GetParam().bytes), GetParam().expected); }

// "a\n\r\nb" gives an empty middle line, because the LF ends "a" and the CRLF ends the empty line.
// The explicit length 7 keeps the NUL in the string, and reading stops there, so "c" is dropped
// with all that follows.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitTable,
    testing::Values(SplitCase{"", {}}, SplitCase{"a", {"a"}}, SplitCase{"a\r\nb\r\n", {"a", "b"}},
                    SplitCase{"a\nb", {"a", "b"}}, SplitCase{"a\rb\r", {"a", "b"}},
                    SplitCase{"a\n\nb\n", {"a", "", "b"}}, SplitCase{"a\r\rb", {"a", "", "b"}},
                    SplitCase{"a\n\r\nb", {"a", "", "b"}}, SplitCase{"\n", {""}},
                    SplitCase{std::string("a\nb\0c\nd", 7), {"a", "b"}},
                    // Shift-JIS bytes pass through untouched; 0x5C is no escape
                    SplitCase{"\x83\x5C\x83\x74\x83\x67\r\n", {"\x83\x5C\x83\x74\x83\x67"}}));

TEST(LineList, MissingFileRaisesTheOpenErrorWithTheFullPath) {
    try {
        LoadLines("/nonexistent/data/program.dat");
        FAIL() << "no error raised";
    } catch (const EFOpenError &error) {
        EXPECT_STREQ(error.what(), "ﾌｧｲﾙ /nonexistent/data/program.dat は開けません");
    }
    // A directory cannot be read as a line file either.
    EXPECT_THROW(LoadLines("/"), EFOpenError);
}
