/*
 * Turns the catalogue file's bytes into TToneEntry records and serves them. ReadToneCatalogue
 * reads and parses, MatchingTones filters by map and program, and VariationCaption formats one
 * entry for the pop-up menu.
 */
#include "catalogue/ToneCatalogue.h"

#include "core/RegularFile.h"

#include <cstdio>
#include <cstring>

namespace {
// The name sits at record bytes 4 to 15. Twelve bytes go into the thirteen-byte field, whose last
// byte stays zero from its initializer, so the name always ends. Byte 3 is not read.
constexpr std::size_t kNameOffset = 4;
constexpr std::size_t kNameBytes = 12;
} // namespace

std::vector<TToneEntry> ParseToneCatalogue(std::string_view bytes) {
    std::vector<TToneEntry> entries;
    entries.reserve(bytes.size() / kToneRecordSize);
    // With 40 bytes, records start at 0 and 16. At 32, 32 + 16 > 40, so the 8-byte tail is
    // dropped.
    for (std::size_t at = 0; at + kToneRecordSize <= bytes.size(); at += kToneRecordSize) {
        const std::string_view record = bytes.substr(at, kToneRecordSize);
        TToneEntry entry;
        entry.Variation = static_cast<std::uint8_t>(record[0]);
        entry.Map = static_cast<std::uint8_t>(record[1]);
        entry.Program = static_cast<std::uint8_t>(record[2]);
        std::memcpy(entry.ToneName, record.data() + kNameOffset, kNameBytes);
        entries.push_back(entry);
    }
    return entries;
}

std::optional<std::vector<TToneEntry>> ReadToneCatalogue(const std::string &path) {
    const RegularFileRead file = ReadRegularFile(path);
    if (file.status != RegularFileRead::Status::Ok)
        return std::nullopt;
    return ParseToneCatalogue(file.bytes);
}

std::vector<const TToneEntry *> MatchingTones(const std::vector<TToneEntry> &catalogue, int map,
                                              int program) {
    std::vector<const TToneEntry *> matches;
    for (const TToneEntry &entry : catalogue)
        if (entry.Map == map && entry.Program == program)
            matches.push_back(&entry);
    return matches;
}

std::string VariationCaption(const TToneEntry &entry) {
    char number[8];
    // A uint8_t variation gives at most "255:" plus the NUL, which fits the eight bytes. Variation
    // 5 gives "005:".
    std::snprintf(number, sizeof number, "%03d:", entry.Variation);
    return number + std::string(entry.ToneName);
}
