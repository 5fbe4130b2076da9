// The yardstick of the start-up benchmark: what any Qt Widgets program pays
// to show a main window with a menu bar, with the program's font set up as
// app/main.cpp sets it, and nothing else.

#include <QApplication>
#include <QFont>
#include <QMainWindow>
#include <QMenuBar>

namespace {
struct BareMenu {
    const char *caption;
    std::initializer_list<const char *> items;
};

const BareMenu kMenus[] = {
    {"ﾌｧｲﾙ(&F)", {"新規作成(&N)", "開く(&O)...", "名前をつけて保存(&A)...", "終了(&X)"}},
    {"MIDIﾃﾞﾊﾞｲｽ(&M)", {"使用しない", "MIDIﾏｯﾊﾟｰ"}},
    {"ﾘｾｯﾄ(&R)", {"GM System(&M)", "GS Reset(&S)"}},
    {"ﾃﾝﾌﾟﾚｰﾄ(&T)", {"ﾃﾝﾌﾟﾚｰﾄに追加(&A)..."}},
    {"設定(&S)", {"現在の設定をﾃﾞﾌｫﾙﾄにする(&D)"}},
    {"ﾍﾙﾌﾟ(&H)", {"ﾍﾙﾌﾟ(&H)", "ﾊﾞｰｼﾞｮﾝ情報(&A)..."}},
};
} // namespace

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonvara bare window"));

    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
    font.setPixelSize(12);
    QApplication::setFont(font);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    for (const BareMenu &menu : kMenus) {
        QMenu *added = window.menuBar()->addMenu(QString::fromUtf8(menu.caption));
        for (const char *item : menu.items)
            added->addAction(QString::fromUtf8(item));
    }
    window.resize(425, 512); // about the program's window, so both fill alike
    window.show();
    return QApplication::exec();
}
