/*
 * Hands out the version string that the build defines as SONVARA_VERSION.
 */
#include "core/Version.h"

std::string_view ProgramVersion() {
    return SONVARA_VERSION;
}
