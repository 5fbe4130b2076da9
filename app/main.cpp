#include "ui/form/AboutForm.h"
#include "core/CommandLine.h"
#include "ui/form/MainForm.h"
#include "ui/form/ProgramFolders.h"
#include "files/SafeFileWriter.h"
#include "midi/ports/BackgroundWork.h"
#include "midi/system/SystemMidiPlatform.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <iostream>

namespace {
using namespace std::chrono_literals;

// Time for the open port to send its last note-offs at the end.
constexpr auto kLastNotesTime = 500ms;

std::vector<std::string> Arguments(int argc, char *argv[]) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

} // namespace

int main(int argc, char *argv[]) {
    IgnoreFileSizeSignal();
    // Answered before Qt starts, so that no display is needed for them.
    const CommandLine early = ParseCommandLine(Arguments(argc, argv));
    if (early.action == CommandLine::Action::Help || early.action == CommandLine::Action::Version)
        return ReportCommandLine(early, std::cout, std::cerr);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonvara"));
    // Qt has taken its own options out of argv by now. The rest keep their
    // bytes: a file name that is no UTF-8 still leads to its file.
    const CommandLine commandLine = ParseCommandLine(Arguments(argc, argv));
    if (commandLine.action != CommandLine::Action::Run)
        return ReportCommandLine(commandLine, std::cout, std::cerr);
    QApplication::setWindowIcon(ProgramIcon());
    LoadQtTranslations(application, QLocale());

    QApplication::setFont(ProgramFont());

    // Outlives the window: closing it never waits for a port or a server.
    BackgroundWork work;
    SystemMidiPlatform platform(work);
    platform.UseSoundFont(commandLine.soundFont);
    const ProgramFolders folders = ProgramFolders::ForExecutable(
        QCoreApplication::applicationDirPath(), QStringLiteral(SONVARA_SHARE_FROM_BIN));
    TForm1 form(platform, folders, FormServices::Desktop());
    form.show();
    if (!commandLine.settingsFile.empty()) {
        const std::string path = commandLine.settingsFile;
        // Once the window is up, so that a message about the file stands over it.
        QTimer::singleShot(0, &form, [&form, path] { form.OpenFromCommandLine(path); });
    }
    const int status = QApplication::exec();
    // A port held up by a stopped sound server is not waited for beyond this;
    // the settings are all on disk by now.
    if (!work.StopAll(kLastNotesTime)) {
        std::cout.flush();
        std::_Exit(status);
    }
    return status;
}
