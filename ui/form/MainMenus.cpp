// The menu bar as the form was designed; the device items and the templates
// are added at start-up.

#include "ui/form/MainForm.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace {

QMenu *AddMenu(QMenuBar *bar, const char *name, const QString &caption) {
    QMenu *menu = bar->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    return menu;
}

QAction *AddItem(QMenu *menu, const char *name, const QString &caption) {
    QAction *item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

void AddSeparator(QMenu *menu, const char *name) { menu->addSeparator()->setObjectName(QString::fromLatin1(name)); }

} // namespace

void TForm1::BuildMenus() {
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu *file = AddMenu(bar, "File1", QStringLiteral("ﾌｧｲﾙ(&F)"));
    AddItem(file, "New1", QStringLiteral("新規作成(&N)"));
    AddItem(file, "Open1", QStringLiteral("開く(&O)..."));
    AddItem(file, "SaveAs1", QStringLiteral("名前をつけて保存(&A)..."));
    AddSeparator(file, "N2");
    AddItem(file, "Exit1", QStringLiteral("終了(&X)"));

    KMIDI1 = AddMenu(bar, "KMIDI1", QStringLiteral("MIDIﾃﾞﾊﾞｲｽ(&M)"));
    KMIDI1->setSeparatorsCollapsible(false); // the separator stays even with no ports below it
    DeviceGroup = new QActionGroup(this);
    DeviceGroup->setExclusive(true);
    K1 = AddItem(KMIDI1, "K1", QStringLiteral("使用しない"));
    MIDI1 = AddItem(KMIDI1, "MIDI1", QStringLiteral("MIDIﾏｯﾊﾟｰ"));
    MIDI1->setProperty("Tag", kDefaultDevice);
    for (QAction *item : {K1, MIDI1}) {
        item->setCheckable(true);
        DeviceGroup->addAction(item);
    }
    MIDI1->setChecked(true);
    AddSeparator(KMIDI1, "N1");

    QMenu *reset = AddMenu(bar, "KR1", QStringLiteral("ﾘｾｯﾄ(&R)"));
    AddItem(reset, "GMSYstemM1", QStringLiteral("GM System(&M)"));
    AddItem(reset, "GSResetS1", QStringLiteral("GS Reset(&S)"));
    AddItem(reset, "SC88Mode111", QStringLiteral("SC-88 Mode-1(&1)"))->setProperty("Tag", 0);
    AddItem(reset, "SC88Mode221", QStringLiteral("SC-88 Mode-2(&2)"))->setProperty("Tag", 1);
    AddSeparator(reset, "N3");
    AddItem(reset, "K2", QStringLiteral("現在のﾁｬﾈﾙをﾃﾞﾌｫﾙﾄに戻す(&D)"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    AddSeparator(reset, "N4");
    AddItem(reset, "KR2", QStringLiteral("現在のﾁｬﾈﾙのﾃﾞｰﾀ再送信(&R)"));
    AddItem(reset, "KA1", QStringLiteral("全ﾁｬﾈﾙのﾃﾞｰﾀ再送信(&A)"));

    T1 = AddMenu(bar, "T1", QStringLiteral("ﾃﾝﾌﾟﾚｰﾄ(&T)"));
    KA2 = AddItem(T1, "KA2", QStringLiteral("ﾃﾝﾌﾟﾚｰﾄに追加(&A)..."));
    AddSeparator(T1, "N5");

    QMenu *settings = AddMenu(bar, "KS1", QStringLiteral("設定(&S)"));
    AddItem(settings, "KD1", QStringLiteral("現在の設定をﾃﾞﾌｫﾙﾄにする(&D)"));

    QMenu *help = AddMenu(bar, "Help1", QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    AddItem(help, "Help2", QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    AddItem(help, "About1", QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)..."));
}
