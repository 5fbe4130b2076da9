#include "AboutForm.h"
#include "MainForm.h"
#include "SafeFileWriter.h"
#include "SystemMidiPlatform.h"

#include <QApplication>
#include <QFont>
#include <QIcon>

int main(int argc, char *argv[]) {
    IgnoreFileSizeSignal();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonvara"));
    QApplication::setWindowIcon(ProgramIcon());

    // The design's font first; IPA P Gothic stands in where it is missing.
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
    font.setPixelSize(12);
    QApplication::setFont(font);

    SystemMidiPlatform platform;
    TForm1 form(platform, QCoreApplication::applicationDirPath() + QLatin1Char('/'), FormServices::Desktop());
    form.show();
    return QApplication::exec();
}
