#include "ui/form/TemplateMenu.h"

#include "core/ShiftJis.h"
#include "files/ChannelIni.h"
#include "files/FileMessages.h"
#include "ui/form/ChannelEditor.h"
#include "ui/form/ChannelIniStore.h"
#include "ui/form/FileNames.h"
#include "ui/form/HandlerRunner.h"

#include <QAction>
#include <QDir>
#include <QMenu>

namespace {
// Generated items follow "Add to templates" and its separator in the top
// menu, and start at the top of a folder's sub-menu.
constexpr int kFirstGeneratedItem = 2;

// The item keeps the file's path in its own bytes, so that a name that is
// not UTF-8 still leads to its file.
std::string TemplatePath(const QString &appDir, const std::string &hint) {
    return hint.starts_with('/') ? hint : ToUtf8(appDir) + hint;
}

QString TemplateFolderName() {
    return QString::fromUtf8(kTemplateFolder.data(), kTemplateFolder.size());
}

bool IsEmptyLevel(const std::vector<TemplateMenuEntry> &level) {
    return level.size() == 1 && level.front().kind == TemplateMenuEntry::Kind::Empty;
}
} // namespace

void TemplateMenu::Build() {
    const std::vector<TemplateMenuEntry> shipped = ScanTemplateFolder(ToUtf8(folders_.appDir));
    if (!folders_.Installed()) {
        AddEntries(shipped, menu_);
        return;
    }
    // Named by full path, so that the items' hints are full paths too.
    const std::vector<TemplateMenuEntry> own =
        ScanTemplateFolder(std::string(), ToUtf8(QDir::cleanPath(folders_.userTemplateDir)));
    if (!IsEmptyLevel(own)) {
        AddEntries(own, menu_);
        if (IsEmptyLevel(shipped))
            return;
        menu_->addSeparator();
    }
    AddEntries(shipped, menu_);
}

QString TemplateMenu::Folder() const {
    return folders_.Installed() ? QDir::cleanPath(folders_.userTemplateDir)
                                : folders_.appDir + TemplateFolderName();
}

void TemplateMenu::AddEntries(const std::vector<TemplateMenuEntry> &entries, QMenu *parent) {
    for (const TemplateMenuEntry &entry : entries) {
        const QString caption = PlainCaption(FromFileName(entry.caption));
        switch (entry.kind) {
        case TemplateMenuEntry::Kind::Folder: {
            auto *folder = new QMenu(caption, parent);
            folder->menuAction()->setObjectName(QStringLiteral("TemplateFolder"));
            parent->addMenu(folder);
            AddEntries(entry.children, folder);
            break;
        }
        case TemplateMenuEntry::Kind::Template: {
            QAction *item = parent->addAction(caption);
            item->setObjectName(QStringLiteral("TemplateItem"));
            item->setProperty("Hint", QByteArray::fromStdString(entry.hint));
            item->setStatusTip(FromFileName(entry.hint));
            QObject::connect(item, &QAction::triggered, menu_, [this, hint = entry.hint] {
                handlers_.Run([this, &hint] { MenuClick(hint); });
            });
            break;
        }
        case TemplateMenuEntry::Kind::Empty:
            parent->addAction(caption)->setEnabled(false);
            break;
        }
    }
}

void TemplateMenu::MenuClick(const std::string &hint) {
    if (!mayReplaceChannel_())
        return;
    const int current = editor_.Current();
    // A template that has gone loads as the defaults; one that is there but
    // cannot be read (a FIFO in its place, say) leaves the channel alone.
    // It brings values only: the name stays as typed.
    TChannelData loaded = editor_.ShownSetUp()[current];
    if (!LoadChannelIni(TemplatePath(folders_.appDir, hint), loaded, current)) {
        services_.showMessage(FromUtf8(std::string(kCannotLoadMessage)));
        return;
    }
    editor_.CurrentRecord() = loaded;
    editor_.Show(current);
    editor_.Send(current);
}

void TemplateMenu::KA2Click() {
    saveDialog_.initialDir = Folder();
    if (folders_.Installed())
        QDir().mkpath(saveDialog_.initialDir); // so that the dialog can open there
    saveDialog_.fileName.clear();
    if (!services_.runFileDialog(saveDialog_, true))
        return;
    editor_.Store(editor_.Current());
    // A file inside the program's folder is named relative to it as the menu
    // items are; any other file is written at its full path.
    QString name = SaveFileName(saveDialog_);
    if (name.startsWith(folders_.appDir))
        name = name.mid(folders_.appDir.size());
    inis_.Save(name, editor_.CurrentRecord(), editor_.Current());
    const QList<QAction *> items = menu_->actions();
    for (qsizetype index = items.size() - 1; index >= kFirstGeneratedItem; --index) {
        menu_->removeAction(items[index]);
        if (QMenu *folder = items[index]->menu())
            folder->deleteLater();
        else
            items[index]->deleteLater();
    }
    Build();
}
