#include "catalogue/ProgramList.h"

#include "core/Conversion.h"

#include <sys/stat.h>

bool PathExists(const std::string &path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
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
