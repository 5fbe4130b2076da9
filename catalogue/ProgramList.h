#pragma once
// Which list of names the Program group shows for a channel and bank.

#include "gs/Banks.h"

#include <functional>
#include <string>

using PathExistsFn = std::function<bool(const std::string &)>;

// True when a file or folder of that name exists.
bool PathExists(const std::string &path);

// A part that plays drums (channel 10 unless its rhythm assignment says
// otherwise) shows "data/<map text>-drum.dat" (the text as typed) when
// that exists and "data/0-drum.dat" otherwise; any other part shows the
// CM-64 PCM or LA list for map 1 with variation 126 or 127 and the general
// list for everything else. Raises EConvertError for a map text that is not a
// number on a non-drum channel, and for a bad variation text with map 1.
std::string ProgramListFile(const std::string &appDir, bool drumChannel, const std::string &mapText,
                            const std::string &variationText,
                            const PathExistsFn &exists = PathExists);
