// What a user of the built-in synthesizer waits for, in one run:
// - start-up to a shown window, against a bare window with a menu bar;
// - loading the soundfont, from the page cache and from the disk;
// - a key pressed to its first audible sample, through a JACK server.
// Run by hand: build/bench/synth_bench [--repeat N]. Uses the display in
// DISPLAY when there is one, else Qt's offscreen platform.

#include "synth/BuiltinSynth.h"
#include "tests/support/JackListener.h"
#include "tests/support/JackServer.h"
#include "ui/form/MainForm.h"
#include "tests/support/QuietServices.h"
#include "synth/SoundFontFiles.h"
#include "midi/ports/BackgroundWork.h"
#include "midi/system/SystemMidiPlatform.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double MedianOf(int repeat, const std::function<double()> &measure) {
    std::vector<double> values;
    for (int run = 0; run < repeat; ++run)
        values.push_back(measure());
    return Median(values);
}

double ShowBareWindow() {
    const auto start = Clock::now();
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Exit"));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return -1;
    return Milliseconds(Clock::now() - start);
}

// The program's own start: the platform, the window with its start-up
// sequence (which asks for the built-in synthesizer), shown.
double ShowProgramWindow() {
    const auto start = Clock::now();
    BackgroundWork work;
    SystemMidiPlatform platform(work);
    TForm1 form(platform, QStringLiteral(SHIPPED_APP_DIR "/"), QuietServices());
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return -1;
    return Milliseconds(Clock::now() - start);
}

// Drops the soundfonts from the page cache, as after a reboot.
void ForgetSoundFonts() {
    std::vector<std::string> files = soundfonts::kBases;
    files.push_back(soundfonts::kGsSupplement);
    for (const std::string &path : files) {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

double LoadDefaultSoundFonts(bool fromDisk) {
    if (fromDisk)
        ForgetSoundFonts();
    const auto start = Clock::now();
    const auto synth = BuiltinSynth::StartOffline();
    return synth ? Milliseconds(Clock::now() - start) : -1;
}

bool CameUp(MidiPort &port) {
    std::promise<bool> settled;
    port.WhenSettled([&settled](bool opened) { settled.set_value(opened); });
    return settled.get_future().get();
}

// Waits until the synthesizer has been quiet for a while, so that the next
// note's first sample is its own.
void WaitForSilence(JackListener &listener) {
    const auto deadline = Clock::now() + 5s;
    do {
        listener.Arm();
        std::this_thread::sleep_for(100ms);
    } while (listener.Peak() > JackListener::kAudible && Clock::now() < deadline);
}

struct Latency {
    double frames = -1;
    double periods = 0;
    double milliseconds = 0;
    double readyMilliseconds = 0;
};

Latency KeyToSound(int repeat) {
    Latency result;
    JackServer server;
    JackListener listener("sonvara-bench-ears");
    if (!server.Running() || !listener.Running())
        return result;
    BackgroundWork work;
    SystemMidiPlatform platform(work);
    platform.UseAudioDrivers({"jack"}); // a desktop's sound server would take it otherwise
    const auto start = Clock::now();
    auto synth = platform.Open(kDefaultDevice);
    if (!synth || !CameUp(*synth) || listener.Listen("Sonvara synth") != 2)
        return result;
    result.readyMilliseconds = Milliseconds(Clock::now() - start);

    // An organ without reverb or chorus falls silent quickly after its key.
    synth->SendShort(0x000013C0);
    synth->SendShort(0x00005BB0);
    synth->SendShort(0x00005DB0);
    std::vector<double> frames;
    for (int note = 0; note < repeat; ++note) {
        WaitForSilence(listener);
        listener.Arm();
        const jack_nframes_t pressed = listener.Now();
        synth->SendShort(0x007F3C90);
        if (const auto heard = listener.WaitForSound(2000ms))
            frames.push_back(static_cast<std::int32_t>(*heard - pressed));
        synth->SendShort(0x00003C90);
    }
    result.frames = Median(frames);
    result.periods = result.frames / listener.PeriodFrames();
    result.milliseconds = result.frames * 1000.0 / listener.SampleRate();
    std::printf("JACK server: %u frames a period at %.0f Hz\n", listener.PeriodFrames(),
                listener.SampleRate());
    return result;
}
} // namespace

int main(int argc, char **argv) {
    int repeat = 10;
    if (argc == 3 && std::string(argv[1]) == "--repeat")
        repeat = std::max(1, std::atoi(argv[2]));
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    ShowBareWindow(); // the first window pays for loading fonts and styles
    const double bare = MedianOf(repeat, ShowBareWindow);
    const double program = MedianOf(repeat, ShowProgramWindow);
    std::printf("Start-up to a shown window (median of %d, %s):\n", repeat,
                qPrintable(QGuiApplication::platformName()));
    std::printf("  bare window with a menu bar  %8.1f ms\n", bare);
    std::printf("  Sonvara                      %8.1f ms   ratio %.2f\n", program, program / bare);

    const double warm = MedianOf(repeat, [] { return LoadDefaultSoundFonts(false); });
    const double cold = MedianOf(std::min(repeat, 3), [] { return LoadDefaultSoundFonts(true); });
    const auto probe = BuiltinSynth::StartOffline();
    std::string layers;
    for (const std::string &layer : probe ? probe->SoundFontLayers() : std::vector<std::string>{})
        layers += " " + layer;
    std::printf("Soundfont load (off the window's thread):%s\n", layers.c_str());
    std::printf("  from the page cache          %8.1f ms\n", warm);
    std::printf("  from the disk                %8.1f ms\n", cold);

    const Latency latency = KeyToSound(repeat * 2);
    if (latency.frames < 0) {
        std::printf("Key to sound through JACK: jackd with the dummy backend did not start\n");
        return 0;
    }
    std::printf("  synthesizer ready on JACK    %8.1f ms after asking\n",
                latency.readyMilliseconds);
    std::printf("Key to first audible sample through JACK (median of %d):\n", repeat * 2);
    std::printf("  %.0f frames = %.2f periods = %.1f ms\n", latency.frames, latency.periods,
                latency.milliseconds);
    return 0;
}
