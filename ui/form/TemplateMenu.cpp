// The template menu: every channel INI file below data/template, one
// sub-menu per folder. Choosing one loads it into the current channel.
// Installed, the user's own templates come first, then a separator and the
// shipped ones: the user's are what they reach for, the shipped set is the
// same for everyone, and keeping the trees apart lets neither hide the other.

#include "files/ChannelIni.h"
#include "files/FileMessages.h"
#include "ui/form/MainForm.h"
#include "core/ShiftJis.h"
#include "files/TemplateScan.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QStringDecoder>

namespace {
// Generated items follow "Add to templates" and its separator in the top
// menu, and start at the top of a folder's sub-menu.
constexpr int kFirstGeneratedItem = 2;

// A file name as the file system holds it: UTF-8 here, but Shift-JIS in
// templates copied from Windows. Bytes that are no valid UTF-8 are read as
// Shift-JIS.
QString FromFileName(const std::string &bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text =
        utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return utf8.hasError() ? FromShiftJis(bytes) : text;
}

// The item keeps the file's path in its own bytes, so that a name that is
// not UTF-8 still leads to its file.
std::string TemplatePath(const QString &appDir, const QAction *item) {
    const QByteArray hint = item->property("Hint").toByteArray();
    const std::string relative(hint.constData(), static_cast<std::size_t>(hint.size()));
    return relative.starts_with('/') ? relative : ToUtf8(appDir) + relative;
}

bool IsEmptyLevel(const std::vector<TemplateMenuEntry> &level) {
    return level.size() == 1 && level.front().kind == TemplateMenuEntry::Kind::Empty;
}
} // namespace

void TForm1::BuildTemplateMenu(const QString &folder, QMenu *parent) {
    if (UserTemplateDir.isEmpty()) {
        AddTemplateEntries(ScanTemplateFolder(ToUtf8(AppDir), ToUtf8(folder)), parent);
        return;
    }
    // Named by full path, so that the items' hints are full paths too.
    const std::vector<TemplateMenuEntry> own =
        ScanTemplateFolder(std::string(), ToUtf8(QDir::cleanPath(UserTemplateDir)));
    const std::vector<TemplateMenuEntry> shipped =
        ScanTemplateFolder(ToUtf8(AppDir), ToUtf8(folder));
    if (!IsEmptyLevel(own)) {
        AddTemplateEntries(own, parent);
        if (IsEmptyLevel(shipped))
            return;
        parent->addSeparator();
    }
    AddTemplateEntries(shipped, parent);
}

QString TForm1::TemplateFolder() const {
    return UserTemplateDir.isEmpty()
               ? AppDir + QString::fromUtf8(kTemplateFolder.data(), kTemplateFolder.size())
               : QDir::cleanPath(UserTemplateDir);
}

void TForm1::AddTemplateEntries(const std::vector<TemplateMenuEntry> &entries, QMenu *parent) {
    for (const TemplateMenuEntry &entry : entries) {
        const QString caption = PlainCaption(FromFileName(entry.caption));
        switch (entry.kind) {
        case TemplateMenuEntry::Kind::Folder: {
            auto *folder = new QMenu(caption, parent);
            folder->menuAction()->setObjectName(QStringLiteral("TemplateFolder"));
            parent->addMenu(folder);
            AddTemplateEntries(entry.children, folder);
            break;
        }
        case TemplateMenuEntry::Kind::Template: {
            QAction *item = parent->addAction(caption);
            item->setObjectName(QStringLiteral("TemplateItem"));
            item->setProperty("Hint", QByteArray::fromStdString(entry.hint));
            item->setStatusTip(FromFileName(entry.hint));
            connect(item, &QAction::triggered, this, [this, item] { RunHandler([this, item] { MenuClick(item); }); });
            break;
        }
        case TemplateMenuEntry::Kind::Empty:
            parent->addAction(caption)->setEnabled(false);
            break;
        }
    }
}

void TForm1::MenuClick(QAction *item) {
    const int current = CurrentChannel;
    // A template that has gone loads as the defaults; one that is there but
    // cannot be read (a FIFO in its place, say) leaves the channel alone.
    TChannelData loaded = Channels[current];
    if (!::LoadChannelIni(TemplatePath(AppDir, item), loaded)) {
        services_.showMessage(this, FromUtf8(std::string(kCannotLoadMessage)));
        return;
    }
    Channels[current] = loaded;
    ShowChannel(current);
    SendChannel(current);
}

void TForm1::KA2Click() {
    SaveDialog2.initialDir = TemplateFolder();
    if (!UserTemplateDir.isEmpty())
        QDir().mkpath(SaveDialog2.initialDir); // so that the dialog can open there
    SaveDialog2.fileName.clear();
    if (!services_.runFileDialog(this, SaveDialog2, true))
        return;
    const int current = CurrentChannel;
    StoreChannel(current);
    // A file inside the program's folder is named relative to it as the menu
    // items are; any other file is written at its full path.
    QString name = SaveDialog2.fileName;
    if (name.startsWith(AppDir))
        name = name.mid(AppDir.size());
    SaveChannelIni(name, Channels[current]);
    const QList<QAction *> items = T1->actions();
    for (qsizetype index = items.size() - 1; index >= kFirstGeneratedItem; --index) {
        T1->removeAction(items[index]);
        if (QMenu *folder = items[index]->menu())
            folder->deleteLater();
        else
            items[index]->deleteLater();
    }
    BuildTemplateMenu(QString::fromUtf8(kTemplateFolder.data(), kTemplateFolder.size()), T1);
}
