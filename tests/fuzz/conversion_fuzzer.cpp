// The integer conversion of edit texts against a reference built on
// std::from_chars, and decimal text of any result converting back to it.

#include "core/AppErrors.h"
#include "core/Conversion.h"
#include "FuzzSupport.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// Spaces, an optional sign, then decimal digits or hexadecimal ones after "$"
// or "0x"; decimal must fit int32, hexadecimal 32 bits, which then wrap.
std::optional<int> Reference(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    bool negative = false;
    if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.starts_with('$')) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    // from_chars would take a sign of its own here.
    if (text.empty() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    if (base == 16) {
        if (magnitude > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        const auto bits = static_cast<std::uint32_t>(magnitude);
        return static_cast<std::int32_t>(negative ? 0u - bits : bits);
    }
    const std::int64_t value =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (magnitude > (std::uint64_t{1} << 32) || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    const std::optional<int> converted = TryStrToInt(text);
    fuzz::Require(converted == Reference(text), "the conversion agrees with the reference");

    bool raised = false;
    try {
        fuzz::Require(StrToInt(text) == converted, "StrToInt gives TryStrToInt's number");
    } catch (const EConvertError &) {
        raised = true;
    }
    fuzz::Require(raised == !converted, "StrToInt raises exactly when the text is no number");
    if (converted)
        fuzz::Require(TryStrToInt(std::to_string(*converted)) == converted,
                      "a number's decimal text converts back");
    return 0;
}
