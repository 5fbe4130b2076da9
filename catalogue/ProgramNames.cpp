#include "catalogue/ProgramNames.h"

#include "gs/Banks.h"

namespace {
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The program number that starts a line, with the blanks after it: ASCII
// bytes, which never occur inside a Shift-JIS character at the line's start.
std::string NumberOf(const std::string &line) {
    std::size_t end = 0;
    while (end < line.size() && IsBlank(line[end]))
        ++end;
    const std::size_t digits = end;
    while (end < line.size() && IsDigit(line[end]))
        ++end;
    if (end == digits)
        return {}; // no number: the name alone
    const std::size_t number = end;
    while (end < line.size() && IsBlank(line[end]))
        ++end;
    return end > number ? line.substr(0, end) : line.substr(0, end) + ' ';
}
} // namespace

bool ShowsVariationNames(bool drumChannel, int map, int variation) {
    return !drumChannel && variation != kCapitalVariation && !IsCm64Bank(map, variation);
}

std::vector<std::string> WithVariationNames(std::vector<std::string> lines,
                                            const std::vector<TToneEntry> &catalogue, int map,
                                            int variation) {
    std::vector<bool> named(lines.size(), false);
    for (const TToneEntry &entry : catalogue) {
        if (entry.Map != map || entry.Variation != variation || entry.Program >= lines.size() ||
            named[entry.Program])
            continue;
        std::string &line = lines[entry.Program];
        line = NumberOf(line) + entry.ToneName;
        named[entry.Program] = true;
    }
    return lines;
}
