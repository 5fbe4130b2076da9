#pragma once
// The settings file (".nn"): a 15-byte header and the sixteen channel
// records byte for byte, 1167 bytes in all.
//
// The full set-up (".nnx") is the same 1167 bytes followed by the part
// settings that a settings file has no room for: the tag "SVPARTS\0", the
// number of entries in a byte, and each entry as its INI key (ASCII, NUL-
// terminated) followed by the sixteen channels' values as little-endian
// signed 32-bit integers. A key this program does not know is skipped and a
// missing one leaves its default on each channel, so that entries can be
// added later.

#include "gs/ChannelData.h"

#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

inline constexpr std::array<char, 15> kSettingsHeader{'N', 'N', ' ', 'F', 'I', 'L', 'E', ' ',
                                                      'H', 'E', 'A', 'D', 'E', 'R', '\0'};
inline constexpr std::size_t kSettingsFileSize =
    kSettingsHeader.size() + kChannelCount * kRecordSize;

// What begins the part settings after the records of a full set-up.
inline constexpr std::string_view kPartSettingsTag{"SVPARTS\0", 8};

void WriteSettingsFile(std::ostream &out, const ChannelBank &channels);
// The settings file and the part settings after it.
void WriteFullSetUp(std::ostream &out, const ChannelBank &channels);

enum class SettingsReadStatus {
    Ok,
    CannotLoad,      // the file could not be opened or read
    NotSettingsFile, // wrong header, or the file ends before the sixteenth record
};

struct SettingsReadResult {
    SettingsReadStatus status = SettingsReadStatus::CannotLoad;
    ChannelBank channels{}; // all sixteen records when status is Ok, else zeros
};

// A file is taken whole or not at all: a caller that assigns `channels` only
// on Ok never mixes records of two files. Bytes after the sixteenth record
// are ignored unless they begin with the full set-up's tag; then the part
// settings are read from them, and a cut or broken extension makes the file
// NotSettingsFile. Record values are not checked.
SettingsReadResult ParseSettingsFile(std::string_view bytes);
SettingsReadResult ReadSettingsFile(const std::string &path);

// Reads the file and replaces all sixteen records, or leaves `channels` as
// they were when it returns anything but Ok.
SettingsReadStatus LoadSettingsInto(const std::string &path, ChannelBank &channels);

// The text to show for a failed read; empty for Ok.
std::string_view MessageFor(SettingsReadStatus status);
