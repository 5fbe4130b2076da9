// Save As and Open of the settings file, and the channel INI files seen
// from the window, named relative to the program's folder.

#include "ChannelIni.h"
#include "FileMessages.h"
#include "MainForm.h"
#include "SaveAs.h"
#include "SettingsFile.h"
#include "ShiftJis.h"
#include "SystemMessages.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

namespace {
const char *const kSaveDefaultExtensions[] = {"mml", "mid", "nn"};

QString Message(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A relative name joins the program's folder; a full path stays as it is.
QString FullPath(const QString &appDir, const QString &name) {
    return QDir::isAbsolutePath(name) ? name : appDir + name;
}
} // namespace

void TForm1::LoadChannelIni(const QString &name, TChannelData &record) {
    ::LoadChannelIni(ToUtf8(FullPath(AppDir, name)), record);
}

void TForm1::SaveChannelIni(const QString &name, const TChannelData &record) {
    ::SaveChannelIni(ToUtf8(FullPath(AppDir, name)), record);
}

void TForm1::SaveAs1Click() {
    if (!services_.runFileDialog(this, SaveDialog1, true))
        return;
    StoreChannel(MidiOut->Channel);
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
    const SettingsReadStatus status = LoadSettingsInto(ToUtf8(OpenDialog1.fileName), Channels);
    if (status != SettingsReadStatus::Ok) {
        services_.showMessage(this, Message(MessageFor(status)));
        return;
    }
    SendSystemExclusive(sysex::kGsReset.data(), static_cast<int>(sysex::kGsReset.size()));
    ComboBox1->setCurrentIndex(0);
    MidiOut->Channel = 0;
    ShowChannel(0);
    SendShownBank();
}
