// Opening a song as the window does (read, set-up, schedule): a 16-channel
// song of a million events, written once to a temporary file.

#include "song/SmfReader.h"
#include "song/SongSchedule.h"
#include "song/SongSetUp.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kEventsPerChannel = 62'500; // 16 of them: a million events

void Put32(std::string &out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(v >> shift));
}

std::string Chunk(const char *type, const std::string &body) {
    std::string out = type;
    Put32(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

// A conductor with a tempo change every bar, and per channel a set-up, then
// notes under running status with a controller and a bend now and then.
std::string MillionEventSong() {
    std::string conductor;
    for (int bar = 0; bar < 2000; ++bar) {
        conductor += bar == 0 ? std::string(1, '\0') : std::string("\x83\x00", 2); // 384 ticks
        conductor += "\xFF\x51\x03";
        const std::uint32_t tempo = 400'000 + static_cast<std::uint32_t>(bar % 50) * 4000;
        conductor += {static_cast<char>(tempo >> 16), static_cast<char>(tempo >> 8), static_cast<char>(tempo)};
    }
    conductor += std::string("\x00\xFF\x2F\x00", 4);
    std::string song = "MThd";
    Put32(song, 6);
    song += std::string("\x00\x01\x00\x11\x01\xE0", 6); // format 1, 17 tracks, 480 a quarter
    song += Chunk("MTrk", conductor);
    for (int channel = 0; channel < 16; ++channel) {
        const char c = static_cast<char>(channel);
        std::string track;
        track += {'\0', static_cast<char>(0xC0 | c), static_cast<char>(channel * 5)};
        track += {'\0', static_cast<char>(0xB0 | c), 7, 100};
        for (int i = 0; i < kEventsPerChannel - 3; ++i) {
            const char note = static_cast<char>(36 + (i * 7 + channel) % 48);
            if (i % 50 == 0)
                track += {'\0', static_cast<char>(0xB0 | c), 1, static_cast<char>(i % 128)};
            else if (i % 50 == 1)
                track += {'\0', static_cast<char>(0xE0 | c), 0, static_cast<char>(64 + i % 8)};
            else if (i % 2 == 0)
                track += {'\0', static_cast<char>(0x90 | c), note, 100};
            else
                track += {'\x3C', note, 0}; // running status: a note-on of velocity 0
        }
        track += std::string("\x00\xFF\x2F\x00", 4);
        song += Chunk("MTrk", track);
    }
    return song;
}

// Written at the first use and removed when the benchmarks are done.
struct TemporarySong {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "sonvara-song-bench.mid";
    TemporarySong() { std::ofstream(path, std::ios::binary) << MillionEventSong(); }
    ~TemporarySong() { std::filesystem::remove(path); }
};

std::string SongFile() {
    static const TemporarySong song;
    return song.path.string();
}

void OpenMillionEventSong(benchmark::State &state) {
    const std::string path = SongFile();
    std::size_t events = 0;
    for (auto _ : state) {
        const song::SmfReadResult read = song::ReadSmfFile(path);
        if (!read.song) {
            state.SkipWithError(read.message.c_str());
            return;
        }
        benchmark::DoNotOptimize(song::ReadSetUp(*read.song));
        const Schedule schedule = song::BuildSchedule(*read.song);
        benchmark::DoNotOptimize(schedule.messages.data());
        events = 0;
        for (const song::SmfTrack &track : read.song->tracks)
            events += track.events.size();
    }
    state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(OpenMillionEventSong)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
