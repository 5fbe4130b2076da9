#pragma once
// "ﾊﾟｰﾄ一覧": the sixteen parts at a glance, in a window beside the main one
// (which keeps its fixed size). One row per channel shows what the window,
// the file and the module hold; it is shown afresh after every user action.
// A cell edits its channel as the main window's control would (stored, sent
// at once, one step of the Edit menu's history); a double-click shows the
// channel in the main window; dragging a row onto another copies its values
// there, with Shift held it swaps the two; mute and solo are listening aids.

#include "gs/ChannelData.h"

#include <QTableWidget>
#include <QWidget>

#include <array>
#include <span>

class ChannelEditor;
class CMidiOutDevice;
class EditCommands;
class HandlerRunner;
class PartControls;
class PartMutes;
class ProgramGroup;
class QMenu;

// What a column of the overview shows.
enum class OverviewColumnKind { Number, Name, Bank, Program, Level, Changed, Mute, Solo };

struct OverviewColumn {
    OverviewColumnKind kind;
    const char *caption; // Level: null, the part table's caption is used
    ValueField field = nullptr; // Level: the record field of its part table row
};

// The columns, left to right. A level of the part table is one Level row
// here, placed where it should stand.
inline constexpr std::array<OverviewColumn, 12> kOverviewColumns{{
    {OverviewColumnKind::Number, "Ch"},
    {OverviewColumnKind::Name, "Track Name"},
    {OverviewColumnKind::Bank, "Map/Var"},
    {OverviewColumnKind::Program, "Program"},
    {OverviewColumnKind::Level, nullptr, &TChannelData::Volume},
    {OverviewColumnKind::Level, nullptr, &TChannelData::Expression},
    {OverviewColumnKind::Level, nullptr, &TChannelData::Pan},
    {OverviewColumnKind::Level, nullptr, &TChannelData::Reverb},
    {OverviewColumnKind::Level, nullptr, &TChannelData::Chorus},
    {OverviewColumnKind::Changed, "*"},
    {OverviewColumnKind::Mute, "Mute"},
    {OverviewColumnKind::Solo, "Solo"},
}};

// The column of a kind (the first Level for Level), or of a level's field.
int OverviewColumnOf(OverviewColumnKind kind);
int OverviewColumnOf(ValueField field);

struct PartOverviewParts {
    ChannelEditor &editor;
    PartControls &parts;
    ProgramGroup &program;
    EditCommands &edits;
    PartMutes &mutes;
    HandlerRunner &handlers;
    CMidiOutDevice &device;
};

// The table, which takes a row dragged onto another.
class PartTable : public QTableWidget {
    Q_OBJECT
  public:
    explicit PartTable(QWidget *parent);
    // The mime type of a dragged row: its channel index as text.
    static const QString kRowMimeType;

  signals:
    void rowDropped(int from, int to, Qt::KeyboardModifiers modifiers);

  protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

class PartOverview : public QWidget {
  public:
    // Adds its item to the Edit menu; `window` is the main window it stands beside.
    PartOverview(PartOverviewParts parts, QMenu *editMenu, QWidget *window);

    // Shows the window, up to date, and brings it to the front.
    void Open();
    // Shows the channels afresh, if the window is open.
    void Refresh();

    PartTable *Table() const { return table_; }

  private:
    void Fill();
    void CellChanged(QTableWidgetItem *item);
    void EditCell(int channel, const OverviewColumn &column, const QTableWidgetItem &item);
    void SetValue(int channel, ValueField field, int value);
    void SetBank(int channel, int map, int variation);
    void Dropped(int from, int to, Qt::KeyboardModifiers modifiers);

    PartOverviewParts p_;
    PartTable *table_;
    bool filling_ = false;
};
