// The main window as a user first sees it, saved as a PNG for the software
// centre's entry:
//   sonvara-window-screenshot PROGRAM_FOLDER OUTPUT.png
// PROGRAM_FOLDER holds data/ as the build's program folder does. Run it with
// QT_QPA_PLATFORM=offscreen to need no display.

#include "ui/form/AboutForm.h"
#include "ui/form/MainForm.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <iostream>

namespace {

// The picture shows the window, not the ports of the machine that took it,
// and nothing is sent anywhere.
class NoPorts : public MidiPlatform {
  public:
    int DeviceCount() const override { return 0; }
    std::string DeviceName(int) const override { return {}; }
    std::unique_ptr<MidiPort> Open(int) override { return nullptr; }
};

// Nobody is there to answer a box or a dialog; a message would only say
// that the picture is not what a user sees.
FormServices NoDesktop(QStringList &messages) {
    FormServices services;
    services.showError = [&messages](QWidget *, const QString &text) { messages << text; };
    services.showMessage = services.showError;
    services.runFileDialog = [](QWidget *, FileDialogState &, bool) { return false; };
    services.askToSave = [](QWidget *, const QString &) { return SaveAnswer::Discard; };
    services.openDocument = [](const QString &, const QString &) { return false; };
    services.showAbout = [](QWidget *) {};
    return services;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc != 3) {
        std::cerr << "usage: sonvara-window-screenshot PROGRAM_FOLDER OUTPUT.png\n";
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setFont(ProgramFont());
    QApplication::setWindowIcon(ProgramIcon());
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    const QString output = QString::fromLocal8Bit(argv[2]);

    NoPorts platform;
    QStringList messages;
    TForm1 form(platform, folder, NoDesktop(messages));
    form.show();
    QApplication::processEvents();
    form.FinishStartIfPending();
    if (!messages.isEmpty()) {
        std::cerr << "sonvara-window-screenshot: the window said: "
                  << messages.join(QLatin1Char('\n')).toStdString() << "\n";
        return 1;
    }
    if (!form.grab().toImage().save(output, "PNG")) {
        std::cerr << "sonvara-window-screenshot: cannot write " << output.toStdString() << "\n";
        return 1;
    }
    return 0;
}
