#include "ui/form/ChannelIniStore.h"

#include "core/AppErrors.h"
#include "core/ShiftJis.h"
#include "files/ChannelIni.h"

#include <QDir>
#include <QFileInfo>

QString DefaultIniName() {
    return QString::fromUtf8(kDefaultIniName.data(), kDefaultIniName.size());
}

QString ChannelIniStore::IniPath(const QString &name) const {
    if (QDir::isAbsolutePath(name))
        return name;
    return (name == DefaultIniName() ? folders_.configDir : folders_.appDir) + name;
}

bool ChannelIniStore::Load(const QString &name, TChannelData &record, int channel) const {
    return LoadChannelIni(ToUtf8(IniPath(name)), record, channel);
}

void ChannelIniStore::Save(const QString &name, const TChannelData &record, int channel) const {
    const QString path = IniPath(name);
    if (folders_.Installed()) {
        // The shipped files are never written, even by a user who could, and
        // the user's folders come into being with their first file.
        if (QDir::cleanPath(path).startsWith(folders_.appDir))
            throw EIniWriteError(IniWriteErrorText(ToUtf8(path)));
        QDir().mkpath(QFileInfo(path).path());
    }
    SaveChannelIni(ToUtf8(path), record, channel);
}
