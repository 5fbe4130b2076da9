#pragma once
// The Edit menu: undo and redo of every change to the sixteen channels, and
// copying, pasting and swapping one channel's whole set-up.
//
// Steps are found, not announced: after each user action the channels as the
// window shows them are compared with the last ones known, and what changed
// becomes a step. The digits typed into one field, or the positions of one
// drag, make one step until the focus moves, the bar is let go, or another
// field, channel or command comes between. Undoing puts the records back,
// shows the channel they concern and sends them whole, so that the module
// follows the window.

#include "gs/ChannelData.h"
#include "gs/SetUpHistory.h"

#include <QObject>

#include <array>
#include <optional>
#include <vector>

class ChannelEditor;
class HandlerRunner;
class PartControls;
class QAction;
class QLineEdit;
class QMenu;
class QWidget;

struct EditCommandWidgets {
    QMenu *menu;                        // the Edit menu, filled here
    std::vector<QLineEdit *> bankEdits; // Edit11, Edit12: typed like the pairs
    QLineEdit *trackName;               // Edit18, which has no handler of its own
};

class EditCommands : public QObject {
  public:
    // Must be built before the window connects its own handlers, so that a
    // typed digit or a moved bar is known as such when its handler ends.
    EditCommands(EditCommandWidgets widgets, ChannelEditor &editor, const PartControls &parts,
                 HandlerRunner &handlers, QWidget *window);

    // Records what the action that just ended changed.
    void AfterUserAction();

    void Undo();
    void Redo();
    void CopyChannel();
    // The copied channel's fifteen values into the current channel; its name stays.
    void PasteChannel();
    // The current channel and `other` trade their whole set-ups, names included.
    void SwapWith(int other);
    // The same two commands between any two channels, as the part overview's
    // drag gives them: `from`'s values onto `to`, whose name stays; and a swap.
    void CopyOnto(int from, int to);
    void Swap(int first, int second);

    const SetUpHistory &History() const { return history_; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QAction *AddItem(const char *name, const QString &caption, void (EditCommands::*command)());
    // The values into a channel, which is shown if current and sent whole.
    void PutValues(TChannelData from, int to);
    // Shows and sends what a step of the history put back.
    void Follow(const HistoryStep &step);
    // The channels as shown become the records, so that a command can work
    // on records alone.
    ChannelBank &TakeShown();
    void UpdateItems();

    QMenu *menu_;
    ChannelEditor &editor_;
    HandlerRunner &handlers_;
    SetUpHistory history_;
    std::optional<ChannelBank> known_; // none until the start has ended
    bool typing_ = false;              // the action was a digit typed or a bar moved
    std::optional<TChannelData> copied_;

    QAction *undo_ = nullptr;
    QAction *redo_ = nullptr;
    QAction *paste_ = nullptr;
    std::array<QAction *, kChannelCount> swapItems_{};
};
