#pragma once
// One channel's numbers in an INI file: "default.ini" and the templates.
// Each number is stored under the INI key of its row of the part table
// (gs/PartParameters.h), in its group's section, and a new file lists them in
// table order. The part settings beyond the settings file (section "Part")
// are written only off their defaults or where the file has them already, so
// that a reader knowing only the fifteen finds its file as before. The track
// name is never stored there.

#include "gs/ChannelData.h"

#include <string>
#include <string_view>

// The channel file that a new song and the Default commands start from;
// unlike the templates, it lives in the user's config folder.
inline constexpr std::string_view kDefaultIniName = "default.ini";

// Sets every number of `channel`'s record. A missing file, a missing key or a
// value that is not a whole integer (as TryStrToInt reads it) gives
// DefaultChannelValues' number on that channel for that key, silently.
// Values are not range-checked. Returns false when something is there that
// cannot be read as a file (a folder, a FIFO, a file without read
// permission); the numbers are then the defaults too.
bool LoadChannelIni(const std::string &fullPath, TChannelData &record, int channel);

// Writes the numbers of `channel`'s record (a part setting at its default
// there is left unsaid) and keeps everything else in the file as it was.
// The file is replaced whole or not at all: on failure it throws
// EIniWriteError with the path and the old file is unchanged.
void SaveChannelIni(const std::string &fullPath, const TChannelData &record, int channel);
