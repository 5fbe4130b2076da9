/*
 * Chooses where shipped files are read and user files are written, judged from where the
 * executable lies. ForExecutable first looks for the program list beside the executable, then in
 * the installation's data folder reached through the relative path `shareFromBin`. If neither
 * holds it, everything is kept beside the executable. InstalledAt adds a "sonvara" folder under
 * each XDG home for the user's files.
 */
#include "ui/form/ProgramFolders.h"

#include "catalogue/DataFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kProgramList = QString::fromUtf8(kProgramListFile.data(), kProgramListFile.size());
const QString kFolderName = QStringLiteral("sonvara");

// Adds "/" only when it is missing, so "a" and "a/" both become "a/".
QString WithSlash(const QString &folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

ProgramFolders ProgramFolders::Beside(const QString &appDir) {
    return {appDir, appDir, QString()};
}

ProgramFolders ProgramFolders::InstalledAt(const QString &shareDir, const QString &configHome,
                                           const QString &dataHome) {
    return {WithSlash(shareDir), WithSlash(configHome) + kFolderName + QLatin1Char('/'),
            WithSlash(dataHome) + kFolderName + QStringLiteral("/template/")};
}

ProgramFolders ProgramFolders::ForExecutable(const QString &executableDir,
                                             const QString &shareFromBin) {
    const QString beside = WithSlash(executableDir);
    // A program folder with its data beside it is used as it is, even when an
    // installation lies around it.
    if (QFileInfo::exists(beside + kProgramList))
        return Beside(beside);
    // cleanPath folds "../" steps and drops the trailing slash, so it is put back: "/usr/bin/" +
    // "../share/x" gives "/usr/share/x/".
    const QString share = WithSlash(QDir::cleanPath(beside + shareFromBin));
    // An empty `shareFromBin` would clean back to the executable's own folder, which was already
    // checked above.
    if (shareFromBin.isEmpty() || !QFileInfo::exists(share + kProgramList))
        return Beside(beside);
    return InstalledAt(share,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                       QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}
