// The core's share of what a user waits on.

#include "catalogue/ToneCatalogue.h"
#include "core/LineList.h"
#include "core/ShiftJis.h"
#include "files/SaveAs.h"
#include "files/SettingsFile.h"
#include "gs/ChannelTransmit.h"
#include "tests/support/RecordingMidiPlatform.h"

#include <benchmark/benchmark.h>

namespace {

// The shipped data folder, to which file names such as program.dat are appended.
const std::string kData = SHIPPED_APP_DIR "/data/";

// Each channel starts from its defaults, with its own name and program index*7: channel 3 gets
// "Track3" and program 21.
ChannelBank SampleBank() {
    ChannelBank bank;
    for (int index = 0; index < kChannelCount; ++index) {
        bank[index] = DefaultChannelValues(index);
        SetTrackName(bank[index], "Track" + std::to_string(index));
        bank[index].Program = index * 7;
    }
    return bank;
}

void LoadProgramList(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadLines(kData + "program.dat"));
}
BENCHMARK(LoadProgramList);

// As the program list is shown: every keystroke in the map field reads it anew.
void DecodeProgramList(benchmark::State &state) {
    // Read once outside the timed loop, so that only the decoding is measured.
    const std::vector<std::string> lines = LoadLines(kData + "program.dat");
    for (auto _ : state)
        for (const std::string &line : lines)
            benchmark::DoNotOptimize(FromShiftJis(line));
}
BENCHMARK(DecodeProgramList);

void FindVariations(benchmark::State &state) {
    // Throws when the catalogue cannot be read, which ends the run.
    const auto catalogue = ReadToneCatalogue(kData + "tones.dat").value();
    int program = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MatchingTones(catalogue, 2, program));
        // Cycles the program through 0 to 127, so that each program number is searched in turn.
        program = (program + 1) % 128;
    }
    // Reports the catalogue's size beside the timings.
    state.counters["tones"] = static_cast<double>(catalogue.size());
}
BENCHMARK(FindVariations);

void ReadCatalogue(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadToneCatalogue(kData + "tones.dat"));
}
BENCHMARK(ReadCatalogue);

void WriteBank(benchmark::State &state) {
    const ChannelBank bank = SampleBank();
    // The benchmark argument is a SaveAsKind, so there is one run for each format registered
    // below.
    const auto kind = static_cast<SaveAsKind>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveAsBytes(kind, bank));
}
BENCHMARK(WriteBank)->Arg(static_cast<int>(SaveAsKind::Mml))->Arg(static_cast<int>(SaveAsKind::Smf))
    ->Arg(static_cast<int>(SaveAsKind::Settings));

void ReadSettings(benchmark::State &state) {
    // The bytes are made once from the sample bank, so that only the parsing is timed.
    const std::string bytes = SaveAsBytes(SaveAsKind::Settings, SampleBank());
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseSettingsFile(bytes));
}
BENCHMARK(ReadSettings);

void SendAllChannels(benchmark::State &state) {
    RecordingMidiPlatform platform;
    CMidiOutDevice device(platform, kDefaultDevice);
    const ChannelBank bank = SampleBank();
    for (auto _ : state) {
        // Clearing the recorded messages on each pass keeps them from piling up across iterations.
        platform.Clear();
        for (int index = 0; index < kChannelCount; ++index)
            TransmitChannel(device, index, bank[index]);
    }
}
BENCHMARK(SendAllChannels);

} // namespace

// Supplies main, which runs each benchmark registered above.
BENCHMARK_MAIN();
