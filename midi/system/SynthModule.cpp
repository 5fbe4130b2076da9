#include "midi/system/SynthModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <mutex>
#include <vector>

namespace {
std::string ExecutableFolder() {
    std::array<char, 4096> path{};
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0)
        return {};
    std::string folder(path.data(), static_cast<std::size_t>(length));
    return folder.substr(0, folder.rfind('/'));
}

// Beside the program in its build folder; below lib/ once installed, found
// from the program's own folder so that the install can move; and, in a
// build with tests, where the build put it, for test programs that live
// elsewhere.
std::vector<std::string> ModulePlaces() {
    const std::string folder = ExecutableFolder();
    std::vector<std::string> places = {folder + "/" + kSynthModuleFile,
                                       folder + "/" SONVARA_LIB_FROM_BIN "/" + kSynthModuleFile};
#ifdef SONVARA_SYNTH_MODULE_BUILT
    places.push_back(SONVARA_SYNTH_MODULE_BUILT);
#endif
    return places;
}

struct Loaded {
    SynthEntry entry = nullptr;
    std::string problem;
};

Loaded Load() {
    Loaded loaded;
    for (const std::string &place : ModulePlaces()) {
        if (access(place.c_str(), R_OK) != 0)
            continue;
        // Never closed: the ports it makes live as long as the program.
        void *module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            loaded.problem = dlerror();
            continue;
        }
        if (void *entry = dlsym(module, kSynthEntryName)) {
            loaded.entry = reinterpret_cast<SynthEntry>(entry);
            loaded.problem.clear();
            return loaded;
        }
        loaded.problem = place + " has no " + kSynthEntryName;
    }
    if (loaded.problem.empty())
        loaded.problem = std::string("no ") + kSynthModuleFile + " is installed";
    return loaded;
}
} // namespace

SynthEntry LoadSynthEntry(std::string &problem) {
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = Load(); });
    problem = loaded.problem;
    return loaded.entry;
}
