#include "AppErrors.h"
#include "Conversion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

struct ConversionCase {
    std::string text;
    std::optional<int> expected;
};

class ConversionTable : public testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTable, ConvertsLikeTheEditBoxesDo) {
    const auto &c = GetParam();
    EXPECT_EQ(TryStrToInt(c.text), c.expected) << "text: '" << c.text << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ConversionTable,
    testing::Values(ConversionCase{"0", 0}, ConversionCase{"127", 127}, ConversionCase{"-64", -64},
                    ConversionCase{"+5", 5}, ConversionCase{"   12", 12}, ConversionCase{"007", 7},
                    ConversionCase{"$1F", 31}, ConversionCase{"0x1f", 31}, ConversionCase{"-$10", -16},
                    ConversionCase{"$FFFFFFFF", -1}, ConversionCase{"2147483647", 2147483647},
                    ConversionCase{"-2147483648", -2147483647 - 1},
                    // failures
                    ConversionCase{"", std::nullopt}, ConversionCase{"   ", std::nullopt},
                    ConversionCase{"-", std::nullopt}, ConversionCase{"12 ", std::nullopt},
                    ConversionCase{"1 2", std::nullopt}, ConversionCase{"127abc", std::nullopt},
                    ConversionCase{"x", std::nullopt}, ConversionCase{"$", std::nullopt},
                    ConversionCase{"0x", std::nullopt}, ConversionCase{"1.5", std::nullopt},
                    ConversionCase{"\t1", std::nullopt}, ConversionCase{"2147483648", std::nullopt},
                    ConversionCase{"$100000000", std::nullopt}, ConversionCase{"--1", std::nullopt}));

TEST(Conversion, FailureRaisesTheMessageWithTheText) {
    try {
        StrToInt("-");
        FAIL() << "no error raised";
    } catch (const EConvertError &error) {
        EXPECT_STREQ(error.what(), "'-' は整数ではありません");
    }
    EXPECT_THROW(StrToInt(""), EConvertError);
    EXPECT_EQ(StrToInt(" -70"), -70);
}
