// Which handler answers which control. Every connection holds the control
// it answers, so a handler finds its widgets, and its row of the part table,
// by the widget itself and never by a name.

#include "ui/form/MainForm.h"

#include "ui/form/HandlerRunner.h"
#include "ui/form/PartControls.h"
#include "ui/form/PreviewKeyboard.h"
#include "ui/form/ProgramGroup.h"
#include "ui/widgets/ColumnMenu.h"
#include "ui/widgets/KeyPanel.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>

// Every connection goes through RunHandler, so an error ends that handler and is shown once, and
// AfterUserAction runs when the outermost handler ends. HoldEdits1 listens to toggled so that the
// handler receives the new state.
void TForm1::ConnectHandlers() {
    ConnectParameterPairs();
    ConnectChoices();
    ConnectProgramGroup();
    ConnectKeyboard();
    OnTriggered(items_.New1, &TForm1::New1Click);
    OnTriggered(items_.Open1, &TForm1::Open1Click);
    OnTriggered(items_.Save1, &TForm1::Save1Click);
    OnTriggered(items_.SaveAs1, &TForm1::SaveAs1Click);
    OnTriggered(OpenSong1, &TForm1::OpenSong1Click);
    OnTriggered(WriteSong1, &TForm1::WriteSong1Click);
    OnTriggered(items_.Exit1, &TForm1::Exit1Click);
    OnTriggered(K1, &TForm1::K1Click);
    OnTriggered(KI1, &TForm1::KI1Click);
    OnTriggered(items_.GMSYstemM1, &TForm1::GMSYstemM1Click);
    OnTriggered(items_.GSResetS1, &TForm1::GSResetS1Click);
    OnTriggered(items_.K2, &TForm1::K2Click);
    OnTriggered(items_.KR2, &TForm1::KR2Click);
    OnTriggered(items_.KA1, &TForm1::KA1Click);
    OnTriggered(KA2, &TForm1::KA2Click);
    OnTriggered(items_.KD1, &TForm1::KD1Click);
    OnTriggered(items_.Help2, &TForm1::Help2Click);
    OnTriggered(items_.About1, &TForm1::About1Click);
    OnTriggered(items_.Play1, &TForm1::Play1Click);
    OnTriggered(items_.Stop1, &TForm1::Stop1Click);
    OnTriggered(items_.Rewind1, &TForm1::Rewind1Click);
    connect(items_.HoldEdits1, &QAction::toggled, this,
            [this](bool hold) { RunHandler([this, hold] { HoldEdits1Click(hold); }); });
    // The fixed MIDI1 item always asks for kDefaultDevice.
    connect(MIDI1, &QAction::triggered, this,
            [this] { RunHandler([this] { ChangeDeveice(MIDI1, kDefaultDevice); }); });
    // The two mode items share SC88Mode111Click and are told apart by the mode, 0 or 1, that each
    // lambda captures.
    const std::pair<QAction *, int> modes[] = {{items_.SC88Mode111, 0}, {items_.SC88Mode221, 1}};
    for (const auto &[item, mode] : modes)
        connect(item, &QAction::triggered, this,
                [this, mode] { RunHandler([this, mode] { SC88Mode111Click(mode); }); });
}

// Binds a member handler that takes no arguments to an item's triggered signal through RunHandler,
// so every menu command runs, and has its errors shown, the same way.
void TForm1::OnTriggered(QAction *item, void (TForm1::*handler)()) {
    connect(item, &QAction::triggered, this,
            [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
}

void TForm1::ConnectParameterPairs() {
    for (const ControlPair &pair : parts_->Pairs()) {
        // The choice between the level handlers (Edit14Change, TrackBar14Change) and the plain
        // ones is made once, when the connection is made. A pair with no parameter goes to the
        // plain ones.
        const bool level = pair.parameter && pair.parameter->carrier == Carrier::Controller;
        // The lambdas hold &pair, an element of the list Pairs() returns, so that list must live
        // as long as these connections.
        connect(pair.edit, &QLineEdit::textChanged, this, [this, &pair, level] {
            RunHandler(
                [this, &pair, level] { level ? Edit14Change(pair.edit) : Edit1Change(pair.edit); });
        });
        // The bar's handler answers the user's own actions only: moves made by
        // code go through setValue and stay silent.
        connect(pair.bar, &QSlider::actionTriggered, this, [this, &pair] { RunBarHandler(pair); });
        // The filter lets eventFilter swallow wheel turns on an unfocused bar and report the end
        // of a drag, a click or a key press as one more change.
        pair.bar->installEventFilter(this);
    }
}

void TForm1::ConnectChoices() {
    for (const ChoiceControl &choice : parts_->Choices())
        connect(choice.box, &QComboBox::activated, this, [this, &choice] {
            RunHandler([this, &choice] {
                const int value = parts_->ChoicePicked(choice);
                if (ChoosesProgramKind(*choice.parameter))
                    program_->ProgramKindChanged(PlaysDrums(value));
            });
        });
}

// Shared by actionTriggered and the event filter, so a bar's value is taken on each action and
// once more when tracking ends.
void TForm1::RunBarHandler(const ControlPair &pair) {
    const bool level = pair.parameter && pair.parameter->carrier == Carrier::Controller;
    RunHandler(
        [this, &pair, level] { level ? TrackBar14Change(pair.bar) : TrackBar1Change(pair.bar); });
}

void TForm1::ConnectProgramGroup() {
    // Both program edits and ComboBox2 lead to the same Edit11Change.
    for (QLineEdit *edit : {Edit11, Edit12})
        connect(edit, &QLineEdit::textChanged, this,
                [this] { RunHandler([this] { Edit11Change(); }); });
    connect(ComboBox2, &QComboBox::activated, this,
            [this] { RunHandler([this] { Edit11Change(); }); });
    connect(ComboBox1, &QComboBox::activated, this,
            [this] { RunHandler([this] { ComboBox1Change(); }); });
    // The menus report an index, and the item's tag is looked up at the moment of the click.
    connect(PopupMenu1, &ColumnMenu::triggered, this, [this](int index) {
        RunHandler([this, index] { PopClick(PopupMenu1->ItemAt(index).tag); });
    });
    connect(PopupMenu2, &ColumnMenu::triggered, this, [this](int index) {
        RunHandler([this, index] { PopClick2(PopupMenu2->ItemAt(index).tag); });
    });
}

void TForm1::ConnectKeyboard() {
    // Each key panel's press and release reach the preview keyboard together with the panel itself
    // and the button.
    for (const PreviewKeyboard::Key &key : keyboard_->Keys()) {
        KeyPanel *panel = key.panel;
        connect(panel, &KeyPanel::mouseDown, this, [this, panel](Qt::MouseButton button) {
            RunHandler([this, panel, button] { Panel1MouseDown(panel, button); });
        });
        connect(panel, &KeyPanel::mouseUp, this, [this, panel](Qt::MouseButton button) {
            RunHandler([this, panel, button] { Panel1MouseUp(panel, button); });
        });
    }
}

void TForm1::Panel1MouseDown(KeyPanel *key, Qt::MouseButton button) {
    keyboard_->Panel1MouseDown(key, button);
}
void TForm1::Panel1MouseUp(KeyPanel *key, Qt::MouseButton button) {
    keyboard_->Panel1MouseUp(key, button);
}

namespace {
// Only the keys that move a slider count as ending a key action on it.
bool IsBarKey(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

// The end of a drag, a click or a key press on a bar is one more
// notification, with the position unchanged.
bool EndsTracking(const QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease)
        return static_cast<const QMouseEvent *>(event)->button() == Qt::LeftButton;
    if (event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        // Auto-repeated releases arrive while the key is still held, so they are skipped. Only the
        // real release ends the press.
        return !key->isAutoRepeat() && IsBarKey(key->key());
    }
    return false;
}
} // namespace

// Returning true swallows the wheel event, so scrolling over a list or a bar changes nothing until
// the user has given it the focus.
bool TForm1::eventFilter(QObject *watched, QEvent *event) {
    // Lists and bars take the wheel only when they have the focus.
    if (event->type() == QEvent::Wheel && !static_cast<QWidget *>(watched)->hasFocus())
        return true;
    auto *bar = qobject_cast<QSlider *>(watched);
    const ControlPair *pair = bar ? parts_->PairOf(bar) : nullptr;
    // A disabled bar reports nothing.
    if (pair && bar->isEnabled() && EndsTracking(event))
        RunBarHandler(*pair);
    // The bar's events are only watched here, not consumed: they reach the slider as usual.
    return QMainWindow::eventFilter(watched, event);
}
