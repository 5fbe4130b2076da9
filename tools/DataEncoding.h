#pragma once
// Turns the instrument data kept as UTF-8 text in the repository into the
// Shift-JIS (CP932) files that the program reads beside its executable.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What went wrong, and on which line of the source (counted from 1; 0 when
// the fault is not on one line).
struct EncodeError {
    int line = 0;
    std::string message;
};

// Either the bytes to write or the first fault met; never both.
struct EncodeResult {
    std::string bytes;
    std::optional<EncodeError> error;
};

// The text as CP932, or nothing when a character has no CP932 form.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);

// A name list: every line of the UTF-8 source becomes one CP932 line ending
// in CR LF, in order and unchanged. A line end at the very end adds no line.
EncodeResult EncodeLines(std::string_view utf8Source);

constexpr std::size_t kToneRecordBytes = 16;
constexpr std::size_t kToneNameBytes = 12;

// The tone catalogue: lines "variation<TAB>map<TAB>program<TAB>name" become
// 16-byte records (variation, map, program, 0, the name padded with NULs).
// Lines that are empty or start with '#' are notes for the reader. Records
// must come in ascending order of map, program and variation.
//
// With `defaultMapSource`, every record of that map is written a second time
// as map 0 ahead of the others: the module plays the bank of map 0 from the
// map it has selected by default, so the default bank offers the same tones.
EncodeResult EncodeTones(std::string_view utf8Source, std::optional<int> defaultMapSource = {});
