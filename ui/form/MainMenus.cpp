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

void AddSeparator(QMenu *menu, const char *name) {
    menu->addSeparator()->setObjectName(QString::fromLatin1(name));
}

// The caption of both the output's and the keyboard input's "none".
const QString kDoNotUse = QStringLiteral("使用しない");

} // namespace

void TForm1::BuildMenus() {
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Seven menus share the window's fixed width: with the style's wide
    // padding the last of them went behind the bar's overflow arrow.
    bar->setStyleSheet(QStringLiteral("QMenuBar { spacing: 0px; } QMenuBar::item { padding: 2px 3px; }"));

    QMenu *file = AddMenu(bar, "File1", QStringLiteral("ﾌｧｲﾙ(&F)"));
    items_.New1 = AddItem(file, "New1", QStringLiteral("新規作成(&N)"));
    items_.Open1 = AddItem(file, "Open1", QStringLiteral("開く(&O)..."));
    items_.Save1 = AddItem(file, "Save1", QStringLiteral("上書き保存(&S)"));
    items_.SaveAs1 = AddItem(file, "SaveAs1", QStringLiteral("名前をつけて保存(&A)..."));
    OpenSong1 = AddItem(file, "OpenSong1", QStringLiteral("ｿﾝｸﾞを開く(&G)..."));
    WriteSong1 = AddItem(file, "WriteSong1", QStringLiteral("ｿﾝｸﾞに書き出す(&W)..."));
    // There is nothing to write into until a song is open.
    WriteSong1->setEnabled(false);
    AddSeparator(file, "N6");
    items_.Play1 = AddItem(file, "Play1", QStringLiteral("再生"));
    items_.Stop1 = AddItem(file, "Stop1", QStringLiteral("停止"));
    // Home goes back to the start (keyPressEvent) only where no edit or list
    // takes it; the menu names the key all the same.
    items_.Rewind1 = AddItem(file, "Rewind1", QStringLiteral("先頭へ\tHome"));
    items_.Rewind1->setIconText(QStringLiteral("先頭へ"));
    items_.HoldEdits1 = AddItem(file, "HoldEdits1", QStringLiteral("編集値を固定"));
    items_.HoldEdits1->setCheckable(true);
    items_.HoldEdits1->setToolTip(QStringLiteral(
        "ｵﾝ: 編集した値を曲の最後まで保ちます\n"
        "ｵﾌ: 各ﾁｬﾝﾈﾙの最初の音からは、曲の音色変更や音量の変化もそのまま再生します"));
    items_.Play1->setShortcut(QKeySequence(Qt::Key_F5));
    // Esc stops too (keyPressEvent), but not as a shortcut: a shortcut would
    // take it from an open list or menu, which closes with it.
    items_.Stop1->setShortcut(QKeySequence(Qt::Key_F6));
    AddSeparator(file, "N2");
    items_.Exit1 = AddItem(file, "Exit1", QStringLiteral("終了(&X)"));
    items_.New1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    items_.Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    items_.Save1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    items_.SaveAs1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    items_.Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    editMenu_ = AddMenu(bar, "EditMenu1", QStringLiteral("編集(&E)"));

    KMIDI1 = AddMenu(bar, "KMIDI1", QStringLiteral("MIDIﾃﾞﾊﾞｲｽ(&M)"));
    KMIDI1->setSeparatorsCollapsible(false); // the separator stays even with no ports below it
    DeviceGroup = new QActionGroup(this);
    DeviceGroup->setExclusive(true);
    K1 = AddItem(KMIDI1, "K1", kDoNotUse);
    MIDI1 = AddItem(KMIDI1, "MIDI1", QStringLiteral("MIDIﾏｯﾊﾟｰ"));
    for (QAction *item : {K1, MIDI1}) {
        item->setCheckable(true);
        DeviceGroup->addAction(item);
    }
    MIDI1->setChecked(true);
    // Here, with the fixed items: the ports below the separator are added as
    // they are found. The bar has no room for a menu of its own.
    MIDIIn1 = KMIDI1->addMenu(QStringLiteral("MIDI入力"));
    MIDIIn1->setObjectName(QStringLiteral("MIDIIn1"));
    MIDIIn1->menuAction()->setObjectName(QStringLiteral("MIDIIn1"));
    MIDIIn1->setSeparatorsCollapsible(false);
    InputGroup = new QActionGroup(this);
    InputGroup->setExclusive(true);
    KI1 = AddItem(MIDIIn1, "KI1", kDoNotUse);
    KI1->setCheckable(true);
    KI1->setChecked(true);
    InputGroup->addAction(KI1);
    AddSeparator(MIDIIn1, "N6");
    AddSeparator(KMIDI1, "N1");

    QMenu *reset = AddMenu(bar, "KR1", QStringLiteral("ﾘｾｯﾄ(&R)"));
    items_.GMSYstemM1 = AddItem(reset, "GMSYstemM1", QStringLiteral("GM System(&M)"));
    items_.GSResetS1 = AddItem(reset, "GSResetS1", QStringLiteral("GS Reset(&S)"));
    items_.SC88Mode111 = AddItem(reset, "SC88Mode111", QStringLiteral("SC-88 Mode-1(&1)"));
    items_.SC88Mode221 = AddItem(reset, "SC88Mode221", QStringLiteral("SC-88 Mode-2(&2)"));
    AddSeparator(reset, "N3");
    items_.K2 = AddItem(reset, "K2", QStringLiteral("現在のﾁｬﾈﾙをﾃﾞﾌｫﾙﾄに戻す(&D)"));
    items_.K2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    AddSeparator(reset, "N4");
    items_.KR2 = AddItem(reset, "KR2", QStringLiteral("現在のﾁｬﾈﾙのﾃﾞｰﾀ再送信(&R)"));
    items_.KA1 = AddItem(reset, "KA1", QStringLiteral("全ﾁｬﾈﾙのﾃﾞｰﾀ再送信(&A)"));

    T1 = AddMenu(bar, "T1", QStringLiteral("ﾃﾝﾌﾟﾚｰﾄ(&T)"));
    KA2 = AddItem(T1, "KA2", QStringLiteral("ﾃﾝﾌﾟﾚｰﾄに追加(&A)..."));
    AddSeparator(T1, "N5");

    QMenu *settings = AddMenu(bar, "KS1", QStringLiteral("設定(&S)"));
    items_.KD1 = AddItem(settings, "KD1", QStringLiteral("現在の設定をﾃﾞﾌｫﾙﾄにする(&D)"));

    QMenu *help = AddMenu(bar, "Help1", QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    items_.Help2 = AddItem(help, "Help2", QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    items_.About1 = AddItem(help, "About1", QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)..."));
}
