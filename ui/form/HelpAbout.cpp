#include "ui/form/MainForm.h"

#include <QFileInfo>

void TForm1::Help2Click() {
    const QString page = Folders.appDir + QStringLiteral("help/index.html");
    if (!QFileInfo::exists(page))
        services_.showMessage(this, QStringLiteral("HELPがインストールされていません。"));
    // Handed to the desktop either way, as the missing page may be its concern.
    if (!services_.openDocument(page, Folders.appDir + QStringLiteral("help")))
        services_.showMessage(this, QStringLiteral("ﾍﾙﾌﾟを表示するﾌﾞﾗｳｻﾞがありません\n") + page);
}

void TForm1::About1Click() {
    services_.showAbout(this);
}
