#pragma once
// The channel INI files as the window names them: "default.ini", or a
// template's path relative to the program's folder, or a full path.

#include "gs/ChannelData.h"
#include "ui/form/ProgramFolders.h"

#include <QString>

class ChannelIniStore {
  public:
    explicit ChannelIniStore(const ProgramFolders &folders) : folders_(folders) {}

    // A relative name joins the program's folder, but "default.ini" belongs
    // to the user's config folder (the same folder when the program runs
    // from its own); a full path stays as it is.
    QString IniPath(const QString &name) const;

    // `channel`'s record from the file. False when something is there that
    // cannot be read as a file; the record then holds the channel's defaults.
    bool Load(const QString &name, TChannelData &record, int channel) const;
    // Raises EIniWriteError when the file cannot be written; installed, the
    // shipped files are never written.
    void Save(const QString &name, const TChannelData &record, int channel) const;

  private:
    const ProgramFolders &folders_;
};

// The name of "default.ini" as the window passes it around.
QString DefaultIniName();
