#pragma once
// The names of the data files below the program's folder, as the program
// names every file: relative, with "/" between folders.

#include <string>
#include <string_view>

inline constexpr std::string_view kProgramListFile = "data/program.dat";
inline constexpr std::string_view kCm64PcmListFile = "data/cm-64pcm.dat";
inline constexpr std::string_view kCm64LaListFile = "data/cm-64la.dat";
inline constexpr std::string_view kDefaultDrumListFile = "data/0-drum.dat";
inline constexpr std::string_view kToneCatalogueFile = "data/tones.dat";
inline constexpr std::string_view kMapListFile = "data/map.dat";

// The drum sets of a map, named by the map's text as typed ("data/2-drum.dat").
inline std::string DrumListFile(std::string_view mapText) {
    return "data/" + std::string(mapText) + "-drum.dat";
}
