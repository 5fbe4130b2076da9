// Time from exec to a visible window, for the program and for a bare Qt
// window with a menu bar, taken in turns so that a busy machine slows both
// alike. "Visible" is what the X server says: the first MapNotify (or
// Expose) of a new top-level window, seen on the root window; the programs
// themselves are not changed or asked. Each runs with a home folder of its
// own in a temporary folder and is ended once its window is up.
//
// Run by hand: build/bench/startup_bench [--pairs N] [--display :N]
//   [--program PATH] [--bare PATH]
// Without --display it starts an Xvfb of its own.

#include "startup/ChildProcess.h"
#include "startup/PrivateDisplay.h"
#include "startup/WindowWatch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
using namespace std::chrono_literals;
using Clock = WindowWatch::Clock;

constexpr int kDefaultPairs = 11;
constexpr auto kShowTimeout = 30s;

struct Options {
    int pairs = kDefaultPairs;
    std::string display;
    std::string program = SONVARA_PROGRAM;
    std::string bare = SONVARA_BARE_WINDOW;
};

[[noreturn]] void Usage(const char *name) {
    std::fprintf(stderr, "usage: %s [--pairs N] [--display :N] [--program PATH] [--bare PATH]\n",
                 name);
    std::exit(2);
}

Options ParseOptions(int argc, char **argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            Usage(argv[0]);
        const std::string value = argv[++i];
        if (name == "--pairs")
            options.pairs = std::atoi(value.c_str());
        else if (name == "--display")
            options.display = value;
        else if (name == "--program")
            options.program = value;
        else if (name == "--bare")
            options.bare = value;
        else
            Usage(argv[0]);
    }
    if (options.pairs < 1)
        Usage(argv[0]);
    return options;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A folder that stands in for the home folder, removed at the end.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sonvara-startup-XXXXXX");
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const std::string &name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

class Runner {
  public:
    Runner(WindowWatch &watch, const ScratchFolder &scratch, const std::string &display)
        : watch_(watch), scratch_(scratch),
          // Nothing the programs write reaches the user's home; no JACK server is started
          // for them; Qt takes the display given, never a Wayland one.
          environment_(EnvironmentWith(
              {"HOME=" + scratch.File("home"), "XDG_CONFIG_HOME=" + scratch.File("home/.config"),
               "JACK_NO_START_SERVER=1", "DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"})) {
        std::filesystem::create_directories(scratch.File("home/.config"));
    }

    // Milliseconds from exec to the window; throws when it never shows.
    double Measure(const std::string &executable) {
        const std::string log = scratch_.File("last-run.log");
        watch_.Forget();
        const Clock::time_point start = Clock::now();
        ChildProcess child({executable}, environment_, log);
        const std::optional<Clock::time_point> shown =
            watch_.WaitForNewWindow(start + kShowTimeout, [&child] { return child.Running(); });
        child.Stop();
        if (!shown)
            throw std::runtime_error(executable + " showed no window; its output:\n" +
                                     ReadLog(log));
        return std::chrono::duration<double, std::milli>(*shown - start).count();
    }

  private:
    static std::string ReadLog(const std::string &path) {
        std::string text;
        if (FILE *file = std::fopen(path.c_str(), "r")) {
            char buffer[4096];
            while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, file))
                text.append(buffer, got);
            std::fclose(file);
        }
        return text;
    }

    WindowWatch &watch_;
    const ScratchFolder &scratch_;
    std::vector<std::string> environment_;
};

void Run(const Options &options) {
    for (const std::string &executable : {options.program, options.bare})
        if (::access(executable.c_str(), X_OK) != 0)
            throw std::runtime_error("no executable at " + executable);
    const ScratchFolder scratch;
    std::unique_ptr<PrivateDisplay> ownDisplay;
    std::string display = options.display;
    if (display.empty()) {
        ownDisplay = std::make_unique<PrivateDisplay>(scratch.File("xvfb.log"));
        display = ownDisplay->Name();
    }
    WindowWatch watch(display);
    Runner runner(watch, scratch, display);

    std::printf("exec to visible window on %s%s\n", display.c_str(),
                ownDisplay ? " (private Xvfb)" : "");
    std::printf("program: %s\nbare:    %s\n", options.program.c_str(), options.bare.c_str());
    // The first start of each reads its libraries from the disk; not counted.
    runner.Measure(options.program);
    runner.Measure(options.bare);

    std::vector<double> program, bare, ratio;
    std::printf("%5s %12s %12s %8s\n", "pair", "program ms", "bare ms", "ratio");
    for (int pair = 1; pair <= options.pairs; ++pair) {
        program.push_back(runner.Measure(options.program));
        bare.push_back(runner.Measure(options.bare));
        ratio.push_back(program.back() / bare.back());
        std::printf("%5d %12.1f %12.1f %8.2f\n", pair, program.back(), bare.back(), ratio.back());
        std::fflush(stdout);
    }
    std::printf("%5s %12.1f %12.1f %8.2f   (medians of %d pairs)\n", "med", Median(program),
                Median(bare), Median(ratio), options.pairs);
}
} // namespace

int main(int argc, char **argv) {
    try {
        Run(ParseOptions(argc, argv));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "startup_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
