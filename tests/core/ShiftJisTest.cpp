// Shift-JIS text is read one name at a time: what one name leaves unfinished
// never reaches the next.

#include "core/ShiftJis.h"

#include <gtest/gtest.h>

namespace {

struct AfterACutName {
    const char *label;
    const char *before; // ends inside a two-byte character
    const char *name;
    const char16_t *reads;
};

class ShiftJisAfterACutName : public testing::TestWithParam<AfterACutName> {};

TEST_P(ShiftJisAfterACutName, ReadsAsIfReadAlone) {
    const AfterACutName &c = GetParam();
    FromShiftJis(c.before);
    EXPECT_EQ(FromShiftJis(c.name), QString::fromUtf16(c.reads));
}

INSTANTIATE_TEST_SUITE_P(
    LeadBytes, ShiftJisAfterACutName,
    testing::Values(AfterACutName{"Letter", "\x82", "A", u"A"},
                    AfterACutName{"ByteThatWouldBeASecondByte", "\x81", "@", u"@"},
                    AfterACutName{"HalfWidthBracket", "\x82\xA0\x82", "\xA2", u"\uFF62"},
                    AfterACutName{"WholeCharacter", "A\x82", "\x82\xA0", u"\u3042"}),
    [](const testing::TestParamInfo<AfterACutName> &info) { return info.param.label; });

} // namespace
