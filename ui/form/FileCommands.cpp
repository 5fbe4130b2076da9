#include "ui/form/FileCommands.h"

#include "core/ShiftJis.h"
#include "files/FileMessages.h"
#include "files/SaveAs.h"
#include "files/SettingsFile.h"
#include "midi/SystemMessages.h"
#include "ui/form/ChannelEditor.h"
#include "ui/form/ProgramGroup.h"
#include "ui/form/SystemExclusiveSender.h"

namespace {
QString Message(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

void FileCommands::SaveAs1Click() {
    if (!services_.runFileDialog(saveDialog_, true))
        return;
    editor_.Store(editor_.Current());
    const auto kind = SaveAsKindFromFilterIndex(saveDialog_.filterIndex);
    if (!kind)
        return;
    // Takes effect at the next Save As: the dialog offers the type saved last.
    saveDialog_.defaultExt = QString::fromLatin1(SaveAsExtension(*kind));
    if (!SaveBankAs(*kind, ToUtf8(saveDialog_.fileName), editor_.Channels())) {
        services_.showMessage(Message(kCannotSaveMessage));
        return;
    }
    if (const std::string warning = SaveAsWarning(*kind, editor_.Channels()); !warning.empty())
        services_.showMessage(Message(warning));
}

void FileCommands::Open1Click() {
    if (!services_.runFileDialog(openDialog_, false))
        return;
    OpenSettingsFile(openDialog_.fileName);
}

void FileCommands::OpenSettingsFile(const QString &path) {
    const SettingsReadStatus status = LoadSettingsInto(ToUtf8(path), editor_.Channels());
    if (status != SettingsReadStatus::Ok) {
        services_.showMessage(Message(MessageFor(status)));
        return;
    }
    sysex_.Send(sysex::kGsReset);
    editor_.Select(0);
    program_.SendShownBank();
    editor_.SendSetUp();
}
