#pragma once
// The program's version, as project() in the top CMakeLists.txt gives it, so
// that --version and the About box never lag behind a release.

#include <string_view>

std::string_view ProgramVersion();
