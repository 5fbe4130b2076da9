#pragma once
// One channel's fifteen numbers in an INI file: "default.ini" and the
// templates. The track name is never stored there.

#include "gs/ChannelData.h"

#include <array>
#include <string>
#include <string_view>

// The channel INI file that start-up and New load and "make default" writes.
inline constexpr std::string_view kDefaultIniName = "default.ini";

struct ChannelIniKey {
    const char *section;
    const char *key;
    ValueField field;
};

// The keys in the order in which a new file lists them. "Releace" is the
// spelling that existing files use; a "Release" key is not ours.
inline constexpr std::array<ChannelIniKey, 15> kChannelIniKeys{{
    {"Vibrato", "Rate", &TChannelData::VibRate},
    {"Vibrato", "Depth", &TChannelData::VibDepth},
    {"Vibrato", "Delay", &TChannelData::VibDelay},
    {"Filter", "Cutoff", &TChannelData::Cutoff},
    {"Filter", "Resonance", &TChannelData::Resonance},
    {"Envelope", "Attack", &TChannelData::Attack},
    {"Envelope", "Decay", &TChannelData::Decay},
    {"Envelope", "Releace", &TChannelData::Release},
    {"Program", "Map", &TChannelData::Map},
    {"Program", "Variation", &TChannelData::Variation},
    {"Program", "Program", &TChannelData::Program},
    {"Volume", "Volume", &TChannelData::Volume},
    {"Volume", "Expression", &TChannelData::Expression},
    {"Effect", "Reverb", &TChannelData::Reverb},
    {"Effect", "Chorus", &TChannelData::Chorus},
}};

// Sets all fifteen numbers. A missing file, a missing key or a value that is
// not a whole integer (as TryStrToInt reads it) gives DefaultChannelValues'
// number for that key, silently. Values are not range-checked. Returns false
// when something is there that cannot be read as a file (a folder, a FIFO, a
// file without read permission); the numbers are then the defaults too.
bool LoadChannelIni(const std::string &fullPath, TChannelData &record);

// Writes the fifteen numbers and keeps everything else in the file as it
// was. The file is replaced whole or not at all: on failure it throws
// EIniWriteError with the path and the old file is unchanged.
void SaveChannelIni(const std::string &fullPath, const TChannelData &record);
