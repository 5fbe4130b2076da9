// What the built-in synthesizer leaves in memory once it is gone: an SF3
// soundfont (Ogg-compressed samples, decoded into many pieces as it loads)
// loaded and unloaded eight times, the resident set size read from
// /proc/self/statm before and after. For comparison, the same with an SF2,
// and FluidSynth alone, whose freed memory stays with the process until
// malloc_trim hands it back.
// Run by hand: build/bench/synth_memory_bench [file.sf3]. Without a path it
// looks for an SF3 in /usr/share/sounds/sf3 and /usr/share/sounds/sf2 (the
// package musescore-general-soundfont-small has one) and skips the case
// when there is none.

#include "synth/BuiltinSynth.h"

#include <fluidsynth.h>
#include <malloc.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
constexpr int kRounds = 8;
constexpr double kMiB = 1024.0 * 1024.0;

double ResidentMiB() {
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / kMiB;
}

// A SoundFont 3 file says so in its version chunk, the first of its INFO list.
bool IsSf3(const std::filesystem::path &path) {
    std::array<char, 36> head{};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(head.data(), head.size()))
        return false;
    const std::string text(head.data(), head.size());
    return text.compare(0, 4, "RIFF") == 0 && text.compare(8, 4, "sfbk") == 0 &&
           text.compare(20, 8, "INFOifil") == 0 && head[32] == 3;
}

std::string FindSf3() {
    for (const char *folder : {"/usr/share/sounds/sf3", "/usr/share/sounds/sf2"}) {
        std::error_code error;
        for (const auto &entry : std::filesystem::directory_iterator(folder, error))
            if (entry.is_regular_file(error) && IsSf3(entry.path()))
                return entry.path().string();
    }
    return {};
}

// The program's way: the synthesizer made and destroyed, as when the user
// picks another soundfont or the window closes.
void LoadAndUnloadSynth(const std::string &path) {
    SynthOptions options;
    options.soundFont = path;
    options.baseSoundFonts = {};
    const double before = ResidentMiB();
    std::vector<double> after;
    double loaded = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto synth = BuiltinSynth::StartOffline(BuiltinSynth::kSampleRate, options);
        if (!synth || synth->SoundFont() != path) {
            std::printf("  %s does not load: case skipped\n", path.c_str());
            return;
        }
        loaded = ResidentMiB();
        synth.reset();
        after.push_back(ResidentMiB());
    }
    std::printf("  BuiltinSynth      before %7.1f MiB, loaded %7.1f MiB, after each unload:", before,
                loaded);
    for (double mib : after)
        std::printf(" %.1f", mib);
    std::printf(" MiB\n");
}

// FluidSynth alone, without the trim that BuiltinSynth's destructor does.
void LoadAndUnloadFluidSynth(const std::string &path) {
    const double before = ResidentMiB();
    double untrimmed = 0;
    for (int round = 0; round < kRounds; ++round) {
        fluid_settings_t *settings = new_fluid_settings();
        fluid_synth_t *synth = new_fluid_synth(settings);
        fluid_synth_sfload(synth, path.c_str(), 1);
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        untrimmed = ResidentMiB();
    }
    malloc_trim(0);
    std::printf("  FluidSynth alone  before %7.1f MiB, after %d unloads %7.1f MiB, "
                "after malloc_trim %7.1f MiB\n",
                before, kRounds, untrimmed, ResidentMiB());
}

void Measure(const char *kind, const std::string &path) {
    std::printf("%s %s, loaded and unloaded %d times (resident set size):\n", kind, path.c_str(),
                kRounds);
    // FluidSynth's own first, so that the synthesizer's numbers start from a
    // trimmed heap.
    LoadAndUnloadFluidSynth(path);
    LoadAndUnloadSynth(path);
}
} // namespace

int main(int argc, char **argv) {
    // FluidSynth's notes on each sample would fill the terminal.
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    const std::string sf3 = argc > 1 ? argv[1] : FindSf3();
    if (sf3.empty())
        std::printf("SF3: skipped, no SF3 soundfont in /usr/share/sounds/sf3 or "
                    "/usr/share/sounds/sf2 (musescore-general-soundfont-small has one)\n");
    else
        Measure("SF3", sf3);
    const std::string sf2 = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (std::filesystem::exists(sf2))
        Measure("SF2", sf2);
    return 0;
}
