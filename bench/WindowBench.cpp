// The window's share: one keystroke in the map field refreshes the whole
// Program group (list file, list control, variation menu) and transmits;
// switching channel shows a whole record; start-up fills the map and
// variation menus before anyone opens them.

#include "ui/form/MainForm.h"
#include "core/LineList.h"
#include "core/ShiftJis.h"
#include "tests/support/QuietServices.h"
#include "tests/support/RecordingMidiPlatform.h"
#include "ui/widgets/ColumnMenu.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {

struct Window {
    RecordingMidiPlatform platform;
    TForm1 form{platform, QStringLiteral(SHIPPED_APP_DIR "/"), QuietServices()};
};

void TypeMapNumber(benchmark::State &state) {
    Window window;
    bool sc55 = false;
    for (auto _ : state) {
        window.platform.Clear();
        window.form.Edit11->setText(sc55 ? QStringLiteral("1") : QStringLiteral("2"));
        sc55 = !sc55;
    }
}
BENCHMARK(TypeMapNumber);

void SwitchChannel(benchmark::State &state) {
    Window window;
    for (int index = 0; index < kChannelCount; ++index) {
        window.form.Channels[index].Volume = index * 8;
        window.form.Channels[index].Map = index % 3;
    }
    int channel = 0;
    for (auto _ : state) {
        window.platform.Clear();
        channel = (channel + 1) % kChannelCount;
        window.form.ComboBox1->setCurrentIndex(channel);
        window.form.ComboBox1Change();
    }
}
BENCHMARK(SwitchChannel);

void StartWindow(benchmark::State &state) {
    for (auto _ : state) {
        Window window;
        benchmark::DoNotOptimize(window.form.ProgramReady);
    }
}
BENCHMARK(StartWindow)->Unit(benchmark::kMillisecond);

// A pop-up menu filled with the program names, as the variation and map
// menus are filled, and then measured once, as showing it does.
void FillColumnMenu(benchmark::State &state) {
    const std::vector<std::string> lines = LoadLines(SHIPPED_APP_DIR "/data/program.dat");
    const auto count = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        ColumnMenu menu;
        for (std::size_t item = 0; item < count; ++item)
            menu.AddItem(FromShiftJis(lines[item % lines.size()]), static_cast<int>(item));
        benchmark::DoNotOptimize(static_cast<QWidget &>(menu).sizeHint());
    }
}
BENCHMARK(FillColumnMenu)->Arg(6)->Arg(14)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
