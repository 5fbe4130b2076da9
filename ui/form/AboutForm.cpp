#include "ui/form/AboutForm.h"

#include "core/Version.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

QIcon ProgramIcon() {
    // Resources of a static library are registered by hand.
    Q_INIT_RESOURCE(sonvara);
    QIcon icon(QStringLiteral(":/icons/sonvara-32.png"));
    icon.addFile(QStringLiteral(":/icons/sonvara-64.png"));
    return icon;
}

QFont ProgramFont() {
    // The design's font first; IPA P Gothic stands in where it is missing.
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
    font.setPixelSize(12);
    return font;
}

TForm2::TForm2(QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    setFixedSize(370, 64);

    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(ProgramIcon().pixmap(32, 32));
    image->setGeometry(8, 8, 32, 32);

    auto *button = new QPushButton(QStringLiteral("OK"), this);
    button->setObjectName(QStringLiteral("Button1"));
    button->setGeometry(288, 32, 75, 25);
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, &TForm2::Button1Click);

    // The version follows the word without a space, as the form was designed.
    const QString caption = QStringLiteral("Sonvara Version") + QString::fromUtf8(ProgramVersion());
    auto *name = new QLabel(caption, this);
    name->setObjectName(QStringLiteral("Label1"));
    name->move(56, 8);
    // The licence on a line of its own, so that the credit stays clear of OK.
    auto *credit = new QLabel(QStringLiteral("© 2026 the Sonvara developers\nMIT License"), this);
    credit->setObjectName(QStringLiteral("Label2"));
    credit->move(56, 32);
    for (QLabel *label : {name, credit})
        label->setStyleSheet(QStringLiteral("color: black"));

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    button->setFocus();
}

void TForm2::Button1Click() {
    accept();
}
