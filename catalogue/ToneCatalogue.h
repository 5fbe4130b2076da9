#pragma once
// The variation catalogue: 16-byte records naming the tones of each map,
// program and variation, listed by the variation pop-up menu.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TToneEntry {
    std::uint8_t Variation{};
    std::uint8_t Map{};
    std::uint8_t Program{};
    char ToneName[13]{}; // Shift-JIS, always NUL-terminated
};

constexpr std::size_t kToneRecordSize = 16;

// Every whole record in file order; a shorter tail is ignored.
std::vector<TToneEntry> ParseToneCatalogue(std::string_view bytes);

// Nothing when the file cannot be read: missing, unreadable, or no regular
// file (a folder or a FIFO in its place).
std::optional<std::vector<TToneEntry>> ReadToneCatalogue(const std::string &path);

// The entries of one map and program, in catalogue order. A program of -1
// (nothing selected) matches nothing.
std::vector<const TToneEntry *> MatchingTones(const std::vector<TToneEntry> &catalogue, int map,
                                              int program);

// "%03d:%s" of the variation and the name, the name still in Shift-JIS.
std::string VariationCaption(const TToneEntry &entry);
