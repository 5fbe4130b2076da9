#pragma once
// sonvara-convert: a settings file, or the set-up a song gives its parts, to
// MML, a Standard MIDI File or a settings file; and a settings file's set-up
// written into a song. For songs built by scripts.

#include <ostream>
#include <string>
#include <vector>

inline constexpr int kConvertOk = 0;
inline constexpr int kConvertFailed = 1;   // the input could not be read or the output written
inline constexpr int kConvertBadUsage = 2; // wrong arguments or an unknown output type

// `arguments` leaves out the program name. Reads the input with the checks of
// Open and writes with the code of Save As; messages go to `err`, what
// --help and --version print to `out`, as the window's program does.
// Returns the exit status.
int RunConvert(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err);
