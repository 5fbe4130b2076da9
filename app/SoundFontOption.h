#pragma once
// The command-line option that picks the built-in synthesizer's soundfont:
// `--soundfont FILE` or `--soundfont=FILE`.

#include <ostream>
#include <string>
#include <vector>

struct SoundFontOption {
    std::string path;              // empty: the default soundfont
    std::string problem;           // what was wrong with the option, if anything
    std::vector<std::string> rest; // the other arguments, in their order
};

// `arguments` without the program name. The last of repeated options counts.
SoundFontOption TakeSoundFontOption(const std::vector<std::string> &arguments);

// The soundfont that main's arguments ask for, once the window library has
// taken its own; a wrong option is reported to `err` and gives the default
// (empty).
std::string SoundFontFromArguments(int argc, const char *const *argv, std::ostream &err);
