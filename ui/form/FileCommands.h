#pragma once
// Save As and Open of the sixteen channels: a settings file, or an export as
// MML2MID source or a Standard MIDI File.

#include "ui/form/FormServices.h"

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
    void Open1Click();
    // Opens a settings file as Open does once its dialog has chosen it; the
    // module is reset and then sent every channel of the file.
    void OpenSettingsFile(const QString &path);

  private:
    ChannelEditor &editor_;
    ProgramGroup &program_;
    SystemExclusiveSender &sysex_;
    FileDialogState &saveDialog_; // SaveDialog1
    FileDialogState &openDialog_; // OpenDialog1
    WindowServices services_;
};
