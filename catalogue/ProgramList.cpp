#include "ProgramList.h"

#include "Conversion.h"

#include <sys/stat.h>

namespace {
constexpr int kCm64Map = 1;
constexpr int kCm64PcmVariation = 126;
constexpr int kCm64LaVariation = 127;
} // namespace

bool PathExists(const std::string &path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool IsCm64Bank(int map, int variation) {
    return map == kCm64Map && (variation == kCm64PcmVariation || variation == kCm64LaVariation);
}

std::string ProgramListFile(const std::string &appDir, bool drumChannel, const std::string &mapText,
                            const std::string &variationText, const PathExistsFn &exists) {
    if (drumChannel) {
        const std::string mapDrums = appDir + "data/" + mapText + "-drum.dat";
        return exists(mapDrums) ? mapDrums : appDir + "data/0-drum.dat";
    }
    if (StrToInt(mapText) == kCm64Map) {
        const int variation = StrToInt(variationText);
        if (variation == kCm64PcmVariation)
            return appDir + "data/cm-64pcm.dat";
        if (variation == kCm64LaVariation)
            return appDir + "data/cm-64la.dat";
    }
    return appDir + "data/program.dat";
}
