/*
 * Chooses a channel's program list: a drum channel takes its map's drum file when that exists and
 * the default drum list otherwise; the CM-64 map takes the PCM or LA list by variation; everything
 * else takes the general program list.
 */
#include "catalogue/ProgramList.h"

#include "catalogue/DataFiles.h"

#include "core/Conversion.h"

#include <sys/stat.h>

// Stat also succeeds for a folder, so a folder counts as existing.
bool PathExists(const std::string &path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The file names are appended to appDir as they stand, so appDir must end in "/".
std::string ProgramListFile(const std::string &appDir, bool drumChannel, const std::string &mapText,
                            const std::string &variationText, const PathExistsFn &exists) {
    if (drumChannel) {
        const std::string mapDrums = appDir + DrumListFile(mapText);
        return exists(mapDrums) ? mapDrums : appDir + std::string(kDefaultDrumListFile);
    }
    if (StrToInt(mapText) == kCm64Map) {
        const int variation = StrToInt(variationText);
        if (variation == kCm64PcmVariation)
            return appDir + std::string(kCm64PcmListFile);
        if (variation == kCm64LaVariation)
            return appDir + std::string(kCm64LaListFile);
    }
    return appDir + std::string(kProgramListFile);
}
