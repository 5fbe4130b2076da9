#pragma once
// Save, Save As and Open of the sixteen channels: a settings file, or an
// export as MML2MID source or a Standard MIDI File. It also keeps which
// settings file the window holds and the set as last saved there, for the
// title and for the question about unsaved changes.

#include "files/SaveAs.h"
#include "gs/ChannelData.h"
#include "ui/form/FormServices.h"

#include <string>

class ChannelEditor;
class ProgramGroup;
class SystemExclusiveSender;

class FileCommands {
  public:
    FileCommands(ChannelEditor &editor, ProgramGroup &program, SystemExclusiveSender &sysex,
                 FileDialogState &saveDialog, FileDialogState &openDialog, WindowServices services)
        : editor_(editor), program_(program), sysex_(sysex), saveDialog_(saveDialog),
          openDialog_(openDialog), services_(std::move(services)) {}

    void SaveAs1Click();
    // Writes the settings file the window holds; Save As when it holds none.
    void Save1Click();
    void Open1Click();
    // Opens a settings file, named by its bytes, as Open does once its
    // dialog has chosen it; the module is reset and then sent every channel
    // of the file.
    void OpenSettingsFile(const std::string &path);

    // The set as the window shows it now counts as saved, in no file: at
    // the start and after New.
    void StartAfresh();
    // The set now comes from a song (its path as bytes): the title names the
    // song, and the settings file is let go, so that Save asks where to
    // write instead of silently putting the song's set-up into that file.
    // The save dialog offers the song's name as a settings file beside it.
    void SongOpened(const std::string &songPath);
    // Whether the set, or one channel of it, differs from the set as saved.
    bool Unsaved() const;
    bool ChannelUnsaved(int index) const;
    // Before a command that drops the set (or the channel): asks whether to
    // save it when it has unsaved changes. True when the command may go on:
    // nothing to save, "don't save", or a settings file was saved.
    bool SettleUnsaved();
    bool SettleUnsavedChannel(int index);
    // "song.nn* - Sonvara": the settings file's name (or the song's that the
    // set came from), a mark for unsaved changes.
    QString WindowTitle() const;

  private:
    // Each true when the set is now saved in a settings file.
    bool Save();
    bool SaveAs();
    // False when the kind cannot keep a part setting off its default and
    // the user, told which, cancels the write.
    bool WriteAfterAsking(SaveAsKind kind);
    bool Settle(bool unsaved);
    void Saved(const std::string &path);

    ChannelEditor &editor_;
    ProgramGroup &program_;
    SystemExclusiveSender &sysex_;
    FileDialogState &saveDialog_; // SaveDialog1
    FileDialogState &openDialog_; // OpenDialog1
    WindowServices services_;
    std::string settingsFile_; // the bytes of its path; empty for none
    std::string song_;         // the song the set came from, while no settings file holds it
    ChannelBank saved_{};
};
