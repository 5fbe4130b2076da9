#include "core/Conversion.h"

#include "core/AppErrors.h"

#include <cstdint>
#include <string>

namespace {

int DigitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

// Skips what may stand before the digits: leading spaces, a sign and the
// hexadecimal prefix. Returns where the digits start and their base.
std::size_t SkipNumberStart(std::string_view text, bool &negative, int &base) {
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    base = 10;
    if (pos < text.size() && text[pos] == '$') {
        base = 16;
        ++pos;
    } else if (text.substr(pos, 2) == "0x" || text.substr(pos, 2) == "0X") {
        base = 16;
        pos += 2;
    }
    return pos;
}

} // namespace

bool IsNumberBeingTyped(std::string_view text) {
    bool negative = false;
    int base = 10;
    return SkipNumberStart(text, negative, base) == text.size();
}

std::optional<int> TryStrToInt(std::string_view text) {
    bool negative = false;
    int base = 10;
    std::size_t pos = SkipNumberStart(text, negative, base);
    if (pos == text.size())
        return std::nullopt;

    // Decimal numbers must fit the signed range; hexadecimal ones may use all
    // 32 bits and wrap, as "$FFFFFFFF" does for -1.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = DigitValue(text[pos], base);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    const auto bits = static_cast<std::uint32_t>(negative ? (0 - magnitude) : magnitude);
    return static_cast<int>(static_cast<std::int32_t>(bits));
}

int StrToInt(std::string_view text) {
    if (auto value = TryStrToInt(text))
        return *value;
    throw EConvertError(ConvertErrorText(std::string(text)));
}
