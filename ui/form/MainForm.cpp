#include "ui/form/MainForm.h"

#include "core/AppErrors.h"
#include "ui/widgets/ColumnMenu.h"
#include "ui/widgets/KeyPanel.h"
#include "midi/SystemMessages.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>

TForm1::TForm1(MidiPlatform &platform, const QString &appDir, FormServices services,
               QWidget *parent)
    : TForm1(platform, ProgramFolders::Beside(appDir), std::move(services), parent) {}

TForm1::TForm1(MidiPlatform &platform, const ProgramFolders &folders, FormServices services,
               QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      AppDir(folders.appDir), ConfigDir(folders.configDir),
      UserTemplateDir(folders.userTemplateDir), platform_(platform),
      services_(std::move(services)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Sonvara"));
    BuildControls();
    BuildMenus();
    SetUpDialogs();
    ConnectHandlers();
    // The client area keeps its designed size; the menu bar comes on top.
    setFixedSize(sizeHint());
    RunHandler([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    MidiOut = std::make_unique<CMidiOutDevice>(platform_);
    ToneList.clear();
    LoadToneCatalogue(AppDir + QStringLiteral("data/tones.dat"));
    LoadProgramList(AppDir + QStringLiteral("data/program.dat"));
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(0);
    ProgramReady = true;
    LoadChannelIni(QStringLiteral("default.ini"), Channels[0]);
    SetTrackName(Channels[0], "0A");
    ShowChannel(0);
    for (int index = 1; index < kChannelCount; ++index)
        CopyValues(Channels[0], Channels[index]);
    BuildDeviceMenu();
    if (MidiOut->Open(kDefaultDevice))
        WatchForLateFailure(false);
    else
        K1->setChecked(true);
    BuildMapMenu();
    BuildTemplateMenu(QStringLiteral("data/template"), T1);
    SendSystemExclusive(sysex::kGsReset.data(), static_cast<int>(sysex::kGsReset.size()));
}

void TForm1::SetUpDialogs() {
    SaveDialog1.filters = {QStringLiteral("MML2MIDｿｰｽﾌｧｲﾙ(*.mml)|*.mml"), QStringLiteral("SMF Format1(*.mid)|*.mid"),
                           QStringLiteral("設定ﾌｧｲﾙ(*.nn)|*.nn")};
    SaveDialog1.defaultExt = QStringLiteral("mml");
    OpenDialog1.filters = {QStringLiteral("設定ﾌｧｲﾙ(*.nn)|*.nn"), QStringLiteral("全てのﾌｧｲﾙ(*.*)|*.*")};
    SaveDialog2.filters = {QStringLiteral("ﾃﾝﾌﾟﾚｰﾄ(*.ini)|*.ini")};
    SaveDialog2.defaultExt = QStringLiteral("ini");
}

void TForm1::Exit1Click() { close(); }

void TForm1::closeEvent(QCloseEvent *event) {
    // Closing never asks anything; the port is reset so held notes end.
    if (MidiOut)
        MidiOut->Close();
    event->accept();
}

void TForm1::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (shownBefore_)
        return;
    shownBefore_ = true;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TForm1::RunHandler(const std::function<void()> &handler) {
    ++handlerDepth_;
    try {
        handler();
    } catch (const std::exception &error) {
        if (handlerDepth_ > 1) {
            // Nested in an assignment of ours: the assigning code ends too.
            pendingError_ = std::current_exception();
        } else {
            --handlerDepth_;
            services_.showError(this, QString::fromStdString(error.what()) + QStringLiteral("."));
            return;
        }
    }
    --handlerDepth_;
}

void TForm1::AssignText(QLineEdit *edit, const QString &text) {
    edit->setText(text);
    if (pendingError_)
        std::rethrow_exception(std::exchange(pendingError_, nullptr));
}

void TForm1::SendSystemExclusive(const std::uint8_t *bytes, int length) {
    std::vector<std::uint8_t> buffer(bytes, bytes + length);
    MidiOut->LongMsg(buffer.data(), length);
    services_.pause(sysex::kPauseMs);
}

void TForm1::ConnectHandlers() {
    ConnectParameterPairs();
    ConnectMenus();
    ConnectKeyboard();
}

void TForm1::ConnectParameterPairs() {
    for (QLineEdit *edit : findChildren<QLineEdit *>(QRegularExpression(QStringLiteral("^Edit([1-9]|1[4-7])$")))) {
        const bool level = edit->objectName().size() == 6;
        connect(edit, &QLineEdit::textChanged, this, [this, edit, level] {
            RunHandler([this, edit, level] { level ? Edit14Change(edit) : Edit1Change(edit); });
        });
    }
    for (QSlider *bar : findChildren<QSlider *>()) {
        // The bar's handler answers the user's own actions only: moves made by
        // code go through setValue and stay silent.
        connect(bar, &QSlider::actionTriggered, this, [this, bar] { RunBarHandler(bar); });
        bar->installEventFilter(this);
    }
    for (QLineEdit *edit : {Edit11, Edit12})
        connect(edit, &QLineEdit::textChanged, this, [this] { RunHandler([this] { Edit11Change(); }); });
    connect(ComboBox2, &QComboBox::activated, this, [this] { RunHandler([this] { Edit11Change(); }); });
    connect(ComboBox1, &QComboBox::activated, this, [this] { RunHandler([this] { ComboBox1Change(); }); });
    connect(PopupMenu1, &ColumnMenu::triggered, this,
            [this](int index) { RunHandler([this, index] { PopClick(PopupMenu1->ItemAt(index).tag); }); });
    connect(PopupMenu2, &ColumnMenu::triggered, this,
            [this](int index) { RunHandler([this, index] { PopClick2(PopupMenu2->ItemAt(index).tag); }); });
}

void TForm1::RunBarHandler(QSlider *bar) {
    const bool level = bar->objectName().size() == 10; // TrackBar14 .. TrackBar17
    RunHandler([this, bar, level] { level ? TrackBar14Change(bar) : TrackBar1Change(bar); });
}

namespace {
bool IsBarKey(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: return true;
    default: return false;
    }
}
} // namespace

bool TForm1::eventFilter(QObject *watched, QEvent *event) {
    // Lists and bars take the wheel only when they have the focus.
    if (event->type() == QEvent::Wheel && !static_cast<QWidget *>(watched)->hasFocus())
        return true;
    // The end of a drag, a click or a key press on a bar is one more
    // notification, with the position unchanged.
    auto *bar = qobject_cast<QSlider *>(watched);
    bool endOfTrack = false;
    if (event->type() == QEvent::MouseButtonRelease)
        endOfTrack = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    else if (event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        endOfTrack = !key->isAutoRepeat() && IsBarKey(key->key());
    }
    if (bar && bar->isEnabled() && endOfTrack)
        RunBarHandler(bar);
    return QMainWindow::eventFilter(watched, event);
}

namespace {
template <class Handler> void OnTriggered(TForm1 *form, const char *name, Handler handler) {
    auto *item = form->findChild<QAction *>(QString::fromLatin1(name));
    QObject::connect(item, &QAction::triggered, form, [form, item, handler] {
        form->RunHandler([form, item, handler] { handler(form, item); });
    });
}
} // namespace

void TForm1::ConnectMenus() {
    OnTriggered(this, "New1", [](TForm1 *f, QAction *) { f->New1Click(); });
    OnTriggered(this, "Open1", [](TForm1 *f, QAction *) { f->Open1Click(); });
    OnTriggered(this, "SaveAs1", [](TForm1 *f, QAction *) { f->SaveAs1Click(); });
    OnTriggered(this, "Exit1", [](TForm1 *f, QAction *) { f->Exit1Click(); });
    OnTriggered(this, "K1", [](TForm1 *f, QAction *) { f->K1Click(); });
    OnTriggered(this, "MIDI1", [](TForm1 *f, QAction *item) { f->ChangeDeveice(item); });
    OnTriggered(this, "GMSYstemM1", [](TForm1 *f, QAction *) { f->GMSYstemM1Click(); });
    OnTriggered(this, "GSResetS1", [](TForm1 *f, QAction *) { f->GSResetS1Click(); });
    OnTriggered(this, "SC88Mode111", [](TForm1 *f, QAction *item) { f->SC88Mode111Click(item); });
    OnTriggered(this, "SC88Mode221", [](TForm1 *f, QAction *item) { f->SC88Mode111Click(item); });
    OnTriggered(this, "K2", [](TForm1 *f, QAction *) { f->K2Click(); });
    OnTriggered(this, "KR2", [](TForm1 *f, QAction *) { f->KR2Click(); });
    OnTriggered(this, "KA1", [](TForm1 *f, QAction *) { f->KA1Click(); });
    OnTriggered(this, "KA2", [](TForm1 *f, QAction *) { f->KA2Click(); });
    OnTriggered(this, "KD1", [](TForm1 *f, QAction *) { f->KD1Click(); });
    OnTriggered(this, "Help2", [](TForm1 *f, QAction *) { f->Help2Click(); });
    OnTriggered(this, "About1", [](TForm1 *f, QAction *) { f->About1Click(); });
}

void TForm1::ConnectKeyboard() {
    for (KeyPanel *key : findChildren<KeyPanel *>()) {
        connect(key, &KeyPanel::mouseDown, this, [this, key](Qt::MouseButton button) {
            RunHandler([this, key, button] { Panel1MouseDown(key, button); });
        });
        connect(key, &KeyPanel::mouseUp, this, [this, key](Qt::MouseButton button) {
            RunHandler([this, key, button] { Panel1MouseUp(key, button); });
        });
    }
}
