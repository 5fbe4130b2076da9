#pragma once
// Where the program finds the files it ships and keeps the files its user
// writes. Run from its own folder (the build's program folder or a copy of
// it) everything lives beside the executable. Installed, the shipped files
// lie in the shared data folder of the installation, which the user may not
// write, and what the user writes goes to the user's XDG folders.

#include <QString>

struct ProgramFolders {
    // The shipped data/, help/ and data/template; ends with "/".
    QString appDir;
    // Holds "default.ini"; ends with "/".
    QString configDir;
    // The user's own templates when they are kept apart from the shipped
    // ones; empty when both are the one folder data/template of appDir.
    QString userTemplateDir;

    bool Installed() const { return !userTemplateDir.isEmpty(); }

    // Everything beside the executable, as the program has always run.
    static ProgramFolders Beside(const QString &appDir);
    // The shipped files in `shareDir`, the user's in the "sonvara" folders
    // of the given XDG config and data homes.
    static ProgramFolders InstalledAt(const QString &shareDir, const QString &configHome,
                                      const QString &dataHome);
    // Installed when the executable's folder has no data/program.dat beside
    // it and `shareFromBin` (the install's data folder relative to its bin
    // folder) holds one; beside the executable otherwise.
    static ProgramFolders ForExecutable(const QString &executableDir, const QString &shareFromBin);
};
