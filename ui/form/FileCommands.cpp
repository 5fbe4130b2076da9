// Save As and Open of the settings file, and the channel INI files seen
// from the window, named relative to the program's folder.

#include "core/AppErrors.h"
#include "files/ChannelIni.h"
#include "files/FileMessages.h"
#include "ui/form/MainForm.h"
#include "files/SaveAs.h"
#include "files/SettingsFile.h"
#include "core/ShiftJis.h"
#include "midi/SystemMessages.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace {
const char *const kSaveDefaultExtensions[] = {"mml", "mid", "nn"};
const QString kDefaultIni = QStringLiteral("default.ini");

QString Message(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
} // namespace

// A relative name joins the program's folder, but "default.ini" belongs to
// the user's config folder (the same folder when the program runs from its
// own); a full path stays as it is.
QString TForm1::IniPath(const QString &name) const {
    if (QDir::isAbsolutePath(name))
        return name;
    return (name == kDefaultIni ? ConfigDir : AppDir) + name;
}

void TForm1::LoadChannelIni(const QString &name, TChannelData &record) {
    ::LoadChannelIni(ToUtf8(IniPath(name)), record);
}

void TForm1::SaveChannelIni(const QString &name, const TChannelData &record) {
    const QString path = IniPath(name);
    if (UserTemplateDir.isEmpty()) {
        ::SaveChannelIni(ToUtf8(path), record);
        return;
    }
    // Installed: the shipped files are never written, even by a user who
    // could, and the user's folders come into being with their first file.
    if (QDir::cleanPath(path).startsWith(AppDir))
        throw EIniWriteError(IniWriteErrorText(ToUtf8(path)));
    QDir().mkpath(QFileInfo(path).path());
    ::SaveChannelIni(ToUtf8(path), record);
}

void TForm1::SaveAs1Click() {
    if (!services_.runFileDialog(this, SaveDialog1, true))
        return;
    StoreChannel(CurrentChannel);
    const auto kind = SaveAsKindFromFilterIndex(SaveDialog1.filterIndex);
    if (!kind)
        return;
    // Takes effect at the next Save As: the dialog offers the type saved last.
    SaveDialog1.defaultExt = QString::fromLatin1(kSaveDefaultExtensions[static_cast<int>(*kind) - 1]);
    if (!SaveBankAs(*kind, ToUtf8(SaveDialog1.fileName), Channels)) {
        services_.showMessage(this, Message(kCannotSaveMessage));
        return;
    }
    if (const std::string warning = SaveAsWarning(*kind, Channels); !warning.empty())
        services_.showMessage(this, Message(warning));
}

void TForm1::Open1Click() {
    if (!services_.runFileDialog(this, OpenDialog1, false))
        return;
    OpenSettingsFile(OpenDialog1.fileName);
}

void TForm1::OpenFromCommandLine(const QString &path) {
    // As if chosen in the dialog, which then offers it the next time.
    OpenDialog1.fileName = QFileInfo(path).absoluteFilePath();
    RunHandler([this] { OpenSettingsFile(OpenDialog1.fileName); });
}

void TForm1::OpenSettingsFile(const QString &path) {
    const SettingsReadStatus status = LoadSettingsInto(ToUtf8(path), Channels);
    if (status != SettingsReadStatus::Ok) {
        services_.showMessage(this, Message(MessageFor(status)));
        return;
    }
    SendSystemExclusive(sysex::kGsReset.data(), static_cast<int>(sysex::kGsReset.size()));
    ComboBox1->setCurrentIndex(0);
    CurrentChannel = 0;
    ShowChannel(0);
    SendShownBank();
}
