/*
 * Saves, opens and tracks whether the shown channels differ from what was last saved.
 * settingsFile_ is the settings file the set belongs to, and song_ replaces it after a song is
 * opened. saved_ is the shown set-up at the last save, open or fresh start, and Unsaved compares
 * against it with SameSettings. Save falls back to SaveAs when there is no file. Both store the
 * current channel, ask through WriteAfterAsking, then write. Settle asks before an action that
 * would drop changes.
 */
#include "ui/form/FileCommands.h"

#include "files/FileMessages.h"
#include "files/SaveAs.h"
#include "files/SettingsFile.h"
#include "gs/SetUpHistory.h"
#include "midi/SystemMessages.h"
#include "ui/form/ChannelEditor.h"
#include "ui/form/FileNames.h"
#include "ui/form/ProgramGroup.h"
#include "ui/form/SystemExclusiveSender.h"

#include <optional>

namespace {
const QString kSaveChangesQuestion = QStringLiteral("変更を保存しますか?");

QString Message(std::string_view text) {
    // The message texts are UTF-8 bytes.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

void FileCommands::SaveAs1Click() {
    SaveAs();
}

void FileCommands::Save1Click() {
    Save();
}

bool FileCommands::Save() {
    // With no settings file, including after a song was opened, saving asks for a name.
    if (settingsFile_.empty())
        return SaveAs();
    // The current channel's fields are stored first, so typed values reach the records before they
    // are written.
    editor_.Store(editor_.Current());
    // The file is written again as the kind it was opened or saved as.
    const std::optional<SaveAsKind> named = SaveAsKindOfName(settingsFile_);
    // A name whose kind does not hold the set, or has no known kind, is written as a settings file
    // under the same path.
    const SaveAsKind kind = named && HoldsTheSet(*named) ? *named : SaveAsKind::Settings;
    if (!WriteAfterAsking(kind))
        return false;
    if (!SaveBankAs(kind, settingsFile_, editor_.Channels())) {
        services_.showMessage(Message(kCannotSaveMessage));
        return false;
    }
    Saved(settingsFile_);
    return true;
}

bool FileCommands::SaveAs() {
    if (!services_.runFileDialog(saveDialog_, true))
        return false;
    // Offered again next time under the name it was written as.
    saveDialog_.fileName = SaveFileName(saveDialog_);
    editor_.Store(editor_.Current());
    const std::string path = FileNameBytes(saveDialog_.fileName);
    const auto kind = SaveAsKindOfName(path);
    // A name with no known kind ends the save with no message.
    if (!kind || !WriteAfterAsking(*kind))
        return false;
    if (!SaveBankAs(*kind, path, editor_.Channels())) {
        services_.showMessage(Message(kCannotSaveMessage));
        return false;
    }
    // An export is no settings file: the set is not saved by it.
    if (HoldsTheSet(*kind))
        Saved(path);
    if (const std::string warning = SaveAsWarning(*kind, editor_.Channels()); !warning.empty())
        services_.showMessage(Message(warning));
    // True only when the set itself was saved. A Settle whose Save led here and wrote an export
    // therefore still stops the action it guarded.
    return HoldsTheSet(*kind);
}

bool FileCommands::WriteAfterAsking(SaveAsKind kind) {
    const std::string question = SettingsLossQuestion(kind, editor_.Channels());
    // An empty question means that nothing would be lost, so nothing is asked.
    return question.empty() || services_.askToWrite(Message(question));
}

void FileCommands::Open1Click() {
    if (!SettleUnsaved())
        return;
    if (!services_.runFileDialog(openDialog_, false))
        return;
    OpenSettingsFile(FileNameOnDisk(openDialog_.fileName));
}

void FileCommands::OpenSettingsFile(const std::string &path) {
    // On failure nothing is sent and settingsFile_ stays as it was.
    const SettingsReadStatus status = LoadSettingsInto(path, editor_.Channels());
    if (status != SettingsReadStatus::Ok) {
        services_.showMessage(Message(MessageFor(status)));
        return;
    }
    // The module is reset before the loaded set is sent. Saved runs last, so saved_ is the set as
    // shown after channel 0 is selected.
    sysex_.Send(sysex::kGsReset);
    editor_.Select(0);
    program_.SendShownBank();
    editor_.SendSetUp();
    Saved(path);
}

void FileCommands::Saved(const std::string &path) {
    settingsFile_ = path;
    song_.clear();
    saved_ = editor_.ShownSetUp();
}

void FileCommands::StartAfresh() {
    settingsFile_.clear();
    song_.clear();
    saved_ = editor_.ShownSetUp();
}

void FileCommands::SongOpened(const std::string &songPath) {
    settingsFile_.clear();
    song_ = songPath;
    const std::size_t dot = songPath.find_last_of('.');
    const std::size_t slash = songPath.find_last_of('/');
    // A dot counts as an extension only after the last '/'. "/m/a.b/song" becomes "/m/a.b/song."
    // followed by the settings extension, and "/m/song.mid" loses ".mid" before it gets that
    // extension.
    const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    saveDialog_.fileName = FromFileName(songPath.substr(0, extension ? dot : songPath.size()) + "." +
                                        SaveAsExtension(SaveAsKind::Settings));
}

bool FileCommands::Unsaved() const {
    const ChannelBank shown = editor_.ShownSetUp();
    // Every channel is compared; the first one that differs settles the answer.
    for (int index = 0; index < kChannelCount; ++index)
        if (!SameSettings(shown[index], saved_[index]))
            return true;
    return false;
}

bool FileCommands::ChannelUnsaved(int index) const {
    return !SameSettings(editor_.ShownSetUp()[index], saved_[index]);
}

bool FileCommands::SettleUnsaved() {
    return Settle(Unsaved());
}

bool FileCommands::SettleUnsavedChannel(int index) {
    return Settle(ChannelUnsaved(index));
}

bool FileCommands::Settle(bool unsaved) {
    if (!unsaved)
        return true;
    // The Save answer returns Save's result, so a cancelled or failed save stops the action too.
    switch (services_.askToSave(kSaveChangesQuestion)) {
    case SaveAnswer::Save:
        return Save();
    case SaveAnswer::Discard:
        return true;
    case SaveAnswer::Cancel:
        break;
    }
    return false;
}

QString FileCommands::WindowTitle() const {
    const QString program = QString::fromLatin1(kProgramTitle);
    const QString mark = Unsaved() ? QStringLiteral("*") : QString();
    const std::string &source = settingsFile_.empty() ? song_ : settingsFile_;
    if (source.empty())
        return program + mark;
    // find_last_of gives npos when there is no '/', and npos + 1 wraps to 0, so the whole name is
    // kept. With settingsFile_ "/d/a.nn" and changes unsaved, the title is "a.nn* - " followed by
    // the program's title.
    const std::string_view name = std::string_view(source).substr(source.find_last_of('/') + 1);
    return FromFileName(name) + mark + QStringLiteral(" - ") + program;
}
