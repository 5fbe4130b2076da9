/*
 * TryStrToInt reads an int the way the edit boxes do: leading spaces, an optional sign, and
 * decimal or hex written with "$" or "0x", filling all the text. It returns an empty optional on
 * any failure. StrToInt gives the same result but throws EConvertError instead, with the text in
 * its message. IsNumberBeingTyped tells a text that more keys could still finish apart from one
 * that is already a number or can never become one.
 */
#include "core/Conversion.h"
#include "core/AppErrors.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// expected is nullopt for texts that must fail.
struct ConversionCase {
    std::string text;
    std::optional<int> expected;
};

class ConversionTable : public testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTable, ConvertsLikeTheEditBoxesDo) {
    const auto &c = GetParam();
    EXPECT_EQ(TryStrToInt(c.text), c.expected) << "text: '" << c.text << "'";
}

// Spaces may lead but tabs may not, and nothing may trail. Hex reads a 32-bit pattern, so
// $FFFFFFFF gives -1, while $100000000 needs 33 bits and fails. Decimal past the int range fails
// outright. The lowest int is written as -2147483647 - 1 because 2147483648 alone is not an int
// literal.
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
        // The lone sign is not a number, so this call must throw before FAIL is reached.
        StrToInt("-");
        FAIL() << "no error raised";
    } catch (const EConvertError &error) {
        // The message quotes the offending text between single quotes.
        EXPECT_STREQ(error.what(), "'-' は整数ではありません");
    }
    EXPECT_THROW(StrToInt(""), EConvertError);
    // A leading space is accepted here just as TryStrToInt accepts it.
    EXPECT_EQ(StrToInt(" -70"), -70);
}

struct TypingCase {
    std::string text;
    bool beingTyped;
};

class TypingTable : public testing::TestWithParam<TypingCase> {};

// A text that more keys can still turn into a number is not an error yet.
TEST_P(TypingTable, TellsAStartedNumberFromText) {
    const auto &c = GetParam();
    EXPECT_EQ(IsNumberBeingTyped(c.text), c.beingTyped) << "text: '" << c.text << "'";
}

// Empty or space-only text, a sign, "$" or "0x" (either case), and these after a sign or spaces
// still wait for digits. A complete number is no longer being typed. "--", "$-", "0x$", a tab, or
// a trailing space can never become a number.
INSTANTIATE_TEST_SUITE_P(Texts, TypingTable,
                         testing::Values(TypingCase{"", true}, TypingCase{"  ", true}, TypingCase{"-", true},
                                         TypingCase{"+", true}, TypingCase{"$", true}, TypingCase{"0x", true},
                                         TypingCase{"0X", true}, TypingCase{" -", true}, TypingCase{"-$", true},
                                         TypingCase{"+0x", true},
                                         // a number already, or never one whatever follows
                                         TypingCase{"0", false}, TypingCase{"-1", false}, TypingCase{"$F", false},
                                         TypingCase{"x", false}, TypingCase{"--", false}, TypingCase{"- ", false},
                                         TypingCase{"$-", false}, TypingCase{"0x$", false}, TypingCase{"\t", false},
                                         TypingCase{"-x", false}, TypingCase{"1 ", false}));
