/*
 * Builds the Edit menu and keeps the undo history of the channels. Widget signals set typing_ when
 * the user types or drags. AfterUserAction compares ShownSetUp with known_, records the difference
 * in history_, and lets typing_ decide whether that step may merge with the previous one in the
 * same field. Commands first copy the shown values into the editor's records through TakeShown,
 * change the records, then show and send each channel they touched. An event filter on the line
 * edits leaves the undo and redo keys to the menu.
 */
#include "ui/form/EditCommands.h"

#include "ui/form/ChannelEditor.h"
#include "ui/form/HandlerRunner.h"
#include "ui/form/PartControls.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>

#include <utility>

namespace {
const QString kUndoCaption = QStringLiteral("元に戻す(&U)");
const QString kRedoCaption = QStringLiteral("やり直し(&R)");
const QString kCopyCaption = QStringLiteral("ﾁｬﾈﾙをｺﾋﾟｰ");
const QString kPasteCaption = QStringLiteral("ﾁｬﾈﾙに貼り付け");
const QString kSwapMenuCaption = QStringLiteral("ﾁｬﾈﾙと入れ替え");

// channel is 0-based and the caption 1-based, so channel 0 reads "1".
QString SwapCaption(int channel) {
    return QStringLiteral("ﾁｬﾈﾙ%1 と入れ替え").arg(channel + 1);
}

// The key press is turned into a one-key sequence and looked for among the item's shortcuts.
bool IsShortcutOf(const QAction *item, const QKeyEvent *key) {
    return item->shortcuts().contains(QKeySequence(key->keyCombination()));
}
} // namespace

EditCommands::EditCommands(EditCommandWidgets widgets, ChannelEditor &editor,
                           const PartControls &parts, HandlerRunner &handlers, QWidget *window)
    : menu_(widgets.menu), editor_(editor), handlers_(handlers) {
    undo_ = AddItem("Undo1", kUndoCaption, &EditCommands::Undo);
    undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redo_ = AddItem("Redo1", kRedoCaption, &EditCommands::Redo);
    redo_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    menu_->addSeparator();
    // A text field keeps Ctrl+C and Ctrl+V for its own text: it claims them
    // before the menu's shortcuts are looked at.
    AddItem("CopyChannel1", kCopyCaption, &EditCommands::CopyChannel)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    paste_ = AddItem("PasteChannel1", kPasteCaption, &EditCommands::PasteChannel);
    paste_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    QMenu *swap = menu_->addMenu(kSwapMenuCaption);
    swap->menuAction()->setObjectName(QStringLiteral("SwapChannel1"));
    // One swap item for each channel, kept in swapItems_ so that UpdateItems can disable the item
    // of the current channel.
    for (int channel = 0; channel < kChannelCount; ++channel) {
        QAction *item = swap->addAction(SwapCaption(channel));
        item->setObjectName(QStringLiteral("SwapWith%1").arg(channel + 1));
        connect(item, &QAction::triggered, this,
                [this, channel] { handlers_.Run([this, channel] { SwapWith(channel); }); });
        swapItems_[channel] = item;
    }
    // Sets the items' first enabled states before anything has been recorded.
    UpdateItems();

    // What the user typed or dragged. These connections come before the
    // window's own, so the flag is up by the time the handler that follows ends.
    std::vector<QLineEdit *> typed = widgets.bankEdits;
    // Only pairs with a parameter are watched, and their edits join the bank edits.
    // actionTriggered comes only from the user's own moves of the bar. Releasing the bar closes
    // the step, so the next drag makes a new one.
    for (const ControlPair &pair : parts.Pairs()) {
        if (!pair.parameter)
            continue;
        typed.push_back(pair.edit);
        connect(pair.bar, &QSlider::actionTriggered, this, [this] { typing_ = true; });
        connect(pair.bar, &QSlider::sliderReleased, this, [this] { history_.CloseStep(); });
    }
    for (QLineEdit *edit : typed)
        connect(edit, &QLineEdit::textEdited, this, [this] { typing_ = true; });
    // The track name has no handler of its own; typing it is a user action
    // all the same, which the history and the title follow.
    connect(widgets.trackName, &QLineEdit::textEdited, this, [this] {
        typing_ = true;
        handlers_.Run([] {});
    });
    // Any move of the focus, anywhere in the application, closes the open step. The cast fails
    // when the application has no widgets, and then no focus signal is connected.
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance()))
        connect(application, &QApplication::focusChanged, this, [this] { history_.CloseStep(); });
    // Only the line edits present now are filtered; one created later still handles Ctrl+Z itself.
    for (QLineEdit *edit : window->findChildren<QLineEdit *>())
        edit->installEventFilter(this);
}

QAction *EditCommands::AddItem(const char *name, const QString &caption,
                               void (EditCommands::*command)()) {
    QAction *item = menu_->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    connect(item, &QAction::triggered, this,
            [this, command] { handlers_.Run([this, command] { (this->*command)(); }); });
    return item;
}

bool EditCommands::eventFilter(QObject *watched, QEvent *event) {
    // A text field would take Ctrl+Z for its own undo, which knows nothing of
    // the channels; the channels' history answers it everywhere instead, and
    // it holds the typing too.
    if (event->type() == QEvent::ShortcutOverride) {
        // Ignoring the ShortcutOverride tells Qt that the field does not want the key, so it goes
        // on to the menu's shortcuts. Returning true keeps the field from seeing the event at all.
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (IsShortcutOf(undo_, key) || IsShortcutOf(redo_, key)) {
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void EditCommands::AfterUserAction() {
    // typing_ is reset here for the next action. For example, typing "1" then "2" into one field
    // records two SameField steps and leaves the step open, so they merge. A menu command records
    // with Never and closes the step. On the first call known_ is empty, so nothing is recorded
    // and only the baseline is set.
    const bool typing = std::exchange(typing_, false);
    const ChannelBank shown = editor_.ShownSetUp();
    if (known_)
        history_.Record(*known_, shown,
                        typing ? SetUpHistory::Merge::SameField : SetUpHistory::Merge::Never);
    if (!typing)
        history_.CloseStep();
    known_ = shown;
    UpdateItems();
}

ChannelBank &EditCommands::TakeShown() {
    // The editor's records are overwritten with the shown values, and a reference to them is
    // returned for the command to change.
    ChannelBank &channels = editor_.Channels();
    channels = editor_.ShownSetUp();
    return channels;
}

void EditCommands::Undo() {
    // The records, just taken from what is shown, are handed to the history to put a step's values
    // back. A null result means there is nothing to undo.
    if (const HistoryStep *step = history_.Undo(TakeShown()))
        Follow(*step);
}

void EditCommands::Redo() {
    if (const HistoryStep *step = history_.Redo(TakeShown()))
        Follow(*step);
}

void EditCommands::Follow(const HistoryStep &step) {
    const int current = editor_.Current();
    // The current channel stays in view if the step touches it; otherwise the first changed
    // channel is selected. With current 3, changes to 5 and 3 show 3, and changes to 5 and 7
    // select 5. front() needs a step with at least one change.
    int shown = step.changes.front().channel;
    for (const ChannelChange &change : step.changes)
        if (change.channel == current)
            shown = current;
    if (shown == current)
        editor_.Show(current);
    else
        editor_.Select(shown);
    for (const ChannelChange &change : step.changes)
        editor_.Send(change.channel);
    // known_ takes the restored values, so the next AfterUserAction does not record the undo
    // itself as a new step.
    known_ = editor_.ShownSetUp();
}

void EditCommands::CopyChannel() {
    // The shown values are copied, so typing not yet stored is included.
    copied_ = editor_.ShownSetUp()[editor_.Current()];
}

void EditCommands::PasteChannel() {
    if (copied_)
        PutValues(*copied_, editor_.Current());
}

void EditCommands::CopyOnto(int from, int to) {
    if (from != to)
        PutValues(editor_.ShownSetUp()[from], to);
}

void EditCommands::PutValues(TChannelData from, int to) {
    // from is a copy, so it stays as it was while TakeShown rewrites the records it may have come
    // from.
    CopyValues(from, TakeShown()[to]);
    if (to == editor_.Current())
        editor_.Show(to);
    editor_.Send(to);
}

void EditCommands::SwapWith(int other) {
    Swap(editor_.Current(), other);
}

void EditCommands::Swap(int first, int second) {
    // Swapping a channel with itself would leave nothing to send.
    if (first == second)
        return;
    ChannelBank &channels = TakeShown();
    std::swap(channels[first], channels[second]);
    const int current = editor_.Current();
    if (first == current || second == current)
        editor_.Show(current);
    editor_.Send(first);
    editor_.Send(second);
}

void EditCommands::UpdateItems() {
    undo_->setEnabled(history_.CanUndo());
    redo_->setEnabled(history_.CanRedo());
    paste_->setEnabled(copied_.has_value());
    for (int channel = 0; channel < kChannelCount; ++channel)
        swapItems_[channel]->setEnabled(channel != editor_.Current());
}
