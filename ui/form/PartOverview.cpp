/*
 * Builds the floating part table, with one row per channel and one column per kOverviewColumns
 * entry, filled from the editor's shown set-up. Fill writes every cell with filling_ set, so the
 * itemChanged signals it raises are dropped. A user edit arrives through CellChanged, which runs
 * EditCell inside the HandlerRunner. The channel the main window shows is changed through its
 * controls or its program group. Any other channel is changed in the editor's records and
 * transmitted directly. Dragging one row onto another copies that channel, or swaps the two with
 * Shift, through the edit commands.
 */
#include "ui/form/PartOverview.h"

#include "core/ShiftJis.h"
#include "gs/ChannelTransmit.h"
#include "gs/PartParameters.h"
#include "midi/MidiConstants.h"
#include "ui/form/ChannelEditor.h"
#include "ui/form/EditCommands.h"
#include "ui/form/HandlerRunner.h"
#include "ui/form/PartControls.h"
#include "ui/form/PartMutes.h"
#include "ui/form/ProgramGroup.h"

#include <QAction>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

const QString kOverviewCaption = QStringLiteral("ﾊﾟｰﾄ一覧");
// A number cell keeps its value here; what it displays may be a name.
constexpr int kValueRole = Qt::UserRole;
constexpr int kProgramMax = kLevelMax;

// The part table's row for a column's field, whose caption and range the column borrows.
const PartParameter &LevelRow(const OverviewColumn &column) {
    return ParameterOf(column.field);
}

QString Caption(const OverviewColumn &column) {
    // A column's own caption wins; a null one falls back to its row's caption. Both are read as
    // UTF-8.
    return QString::fromUtf8(column.caption ? column.caption : LevelRow(column).caption);
}

// The part parameters that have no column of their own: the sound
// parameters (vibrato, filter, envelope) and the part settings beyond pan.
std::vector<const PartParameter *> MarkedRows() {
    // Every NRPN-carried row, plus each Part-group row whose field no overview column shows.
    std::vector<const PartParameter *> rows = ParametersCarriedBy(Carrier::Nrpn);
    for (const PartParameter *row : ParametersOf(PartGroup::Part))
        if (std::ranges::none_of(kOverviewColumns,
                                 [&](const OverviewColumn &column) { return column.field == row->field; }))
            rows.push_back(row);
    return rows;
}

// Those of them that are off their default on `channel`.
QStringList ChangedSoundParameters(const TChannelData &record, int channel) {
    QStringList changed;
    for (const PartParameter *row : MarkedRows())
        if (record.*row->field != DefaultOn(*row, channel))
            changed.append(QString::fromUtf8(row->caption));
    return changed;
}

// The groups whose parameters the mark looks at, as the INI files name them.
QString SoundGroups() {
    QStringList groups;
    // Section names in first-seen order, each once: rows of groups A, B, A give "A, B".
    for (const PartParameter *row : MarkedRows())
        if (const QString name = QString::fromUtf8(IniSection(row->group)); !groups.contains(name))
            groups.append(name);
    return groups.join(QStringLiteral(", "));
}

// One to three digits, a slash with optional spaces around it, then one to three digits, as in
// "0/8" or "16 / 127". The pattern also admits 999, so ParseBank checks the range.
const QRegularExpression kBankPattern(QStringLiteral("^(\\d{1,3})\\s*/\\s*(\\d{1,3})$"));

// Number cells are edited in a spin box held to the column's range.
class ValueDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override {
        // The editor depends on the column kind. The name keeps the default editor. The bank gets
        // a line edit whose validator accepts only text that matches, or could still grow into,
        // the pattern. Any other editable column gets a spin box, ranged to its row for a level
        // column and to 0..kProgramMax for the program.
        const OverviewColumn &column = kOverviewColumns[static_cast<std::size_t>(index.column())];
        if (column.kind == OverviewColumnKind::Name)
            return QStyledItemDelegate::createEditor(parent, option, index);
        if (column.kind == OverviewColumnKind::Bank) {
            auto *edit = new QLineEdit(parent);
            edit->setValidator(new QRegularExpressionValidator(kBankPattern, edit));
            return edit;
        }
        auto *spin = new QSpinBox(parent);
        if (column.kind == OverviewColumnKind::Level)
            spin->setRange(LevelRow(column).minimum, LevelRow(column).maximum);
        else
            spin->setRange(0, kProgramMax);
        return spin;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        // The spin box starts from kValueRole rather than the displayed text, which for a program
        // may be its name.
        if (auto *spin = qobject_cast<QSpinBox *>(editor))
            spin->setValue(index.data(kValueRole).toInt());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override {
        if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
            // interpretText commits digits still being typed before value() is read. The value
            // goes into kValueRole, which raises itemChanged and so reaches EditCell.
            spin->interpretText();
            model->setData(index, spin->value(), kValueRole);
        } else {
            QStyledItemDelegate::setModelData(editor, model, index);
        }
    }
};

// "map/variation" as the bank cell shows it; both must fit a data byte, as
// a bank select carries them.
std::optional<std::pair<int, int>> ParseBank(const QString &text) {
    // The text is trimmed first. For example, " 8/3 " gives {8, 3}, while "128/0" matches the
    // pattern but fails the data-byte check, gives nothing, and EditCell then changes nothing.
    const QRegularExpressionMatch match = kBankPattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int map = match.captured(1).toInt();
    const int variation = match.captured(2).toInt();
    if (!midi::IsDataByte(map) || !midi::IsDataByte(variation))
        return std::nullopt;
    return std::pair{map, variation};
}

} // namespace

int OverviewColumnOf(OverviewColumnKind kind) {
    // Index of the first column of that kind, or -1 if there is none.
    for (std::size_t index = 0; index < kOverviewColumns.size(); ++index)
        if (kOverviewColumns[index].kind == kind)
            return static_cast<int>(index);
    return -1;
}

int OverviewColumnOf(ValueField field) {
    // Only Level columns are matched, so a field shown by another kind of column gives -1.
    for (std::size_t index = 0; index < kOverviewColumns.size(); ++index)
        if (kOverviewColumns[index].kind == OverviewColumnKind::Level &&
            kOverviewColumns[index].field == field)
            return static_cast<int>(index);
    return -1;
}

// A private format: dragEnterEvent refuses any drag that lacks it.
const QString PartTable::kRowMimeType = QStringLiteral("application/x-sonvara-part");

// The rows are created once at kChannelCount, and the drop leaves them in place, so row n always
// stands for channel n, as Fill and EditCell assume.
PartTable::PartTable(QWidget *parent) : QTableWidget(kChannelCount, kOverviewColumns.size(), parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A double-click shows the channel; a cell is edited by typing, F2 or a
    // click on the selected cell.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
}

void PartTable::startDrag(Qt::DropActions) {
    // The payload is just the current row as decimal text (row 3 gives "3"), because the drop acts
    // on channel records, not on items.
    const int row = currentRow();
    if (row < 0)
        return;
    auto *data = new QMimeData;
    data->setData(kRowMimeType, QByteArray::number(row));
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // Copy is the default action when no modifier picks another.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void PartTable::dragEnterEvent(QDragEnterEvent *event) {
    if (event->mimeData()->hasFormat(kRowMimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PartTable::dragMoveEvent(QDragMoveEvent *event) {
    // rowAt gives -1 below the last row, so a drop there is refused.
    if (event->mimeData()->hasFormat(kRowMimeType) && rowAt(event->position().toPoint().y()) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void PartTable::dropEvent(QDropEvent *event) {
    bool read = false;
    // toInt fails on empty or foreign data and leaves read false. The source row is range-checked,
    // and the target is -1 outside the rows.
    const int from = event->mimeData()->data(kRowMimeType).toInt(&read);
    const int to = rowAt(event->position().toPoint().y());
    // The rows stay where they are: the drop changes channels, not the table.
    event->setDropAction(Qt::IgnoreAction);
    // The event is accepted whether or not the signal is emitted, so the view does no drop
    // handling of its own.
    event->accept();
    if (read && from >= 0 && from < kChannelCount && to >= 0)
        emit rowDropped(from, to, event->modifiers());
}

PartOverview::PartOverview(PartOverviewParts parts, QMenu *editMenu, QWidget *window)
    : QWidget(window, Qt::Tool), p_(parts), table_(new PartTable(this)) {
    setObjectName(QStringLiteral("PartOverview"));
    setWindowTitle(kOverviewCaption);
    table_->setObjectName(QStringLiteral("PartTable"));
    table_->setItemDelegate(new ValueDelegate(table_));
    QStringList captions;
    for (const OverviewColumn &column : kOverviewColumns)
        captions.append(Caption(column));
    table_->setHorizontalHeaderLabels(captions);
    table_->verticalHeader()->hide();
    // The Changed column's header tooltip names the groups its mark covers.
    table_->horizontalHeaderItem(OverviewColumnOf(OverviewColumnKind::Changed))
        ->setToolTip(SoundGroups());
    // Every cell gets an item up front, so Fill and EditCell can use table_->item() without a null
    // check.
    for (int row = 0; row < kChannelCount; ++row)
        for (int column = 0; column < table_->columnCount(); ++column)
            table_->setItem(row, column, new QTableWidgetItem);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);

    connect(table_, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem *item) { CellChanged(item); });
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // Like the other user actions here, a double-click runs inside p_.handlers.Run.
        p_.handlers.Run([this, row] { p_.editor.Pick(row); });
    });
    connect(table_, &PartTable::rowDropped, this,
            [this](int from, int to, Qt::KeyboardModifiers modifiers) {
                p_.handlers.Run([=, this] { Dropped(from, to, modifiers); });
            });

    editMenu->addSeparator();
    QAction *item = editMenu->addAction(kOverviewCaption);
    item->setObjectName(QStringLiteral("PartOverview1"));
    item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(item, &QAction::triggered, this, [this] { p_.handlers.Run([this] { Open(); }); });
    // Undo and redo answer here too: the edits made here are in their history.
    for (const char *name : {"Undo1", "Redo1"})
        if (auto *command = editMenu->findChild<QAction *>(QString::fromLatin1(name)))
            addAction(command);
}

void PartOverview::Open() {
    // Fill runs on every open, so reopening shows current values.
    Fill();
    // The size is fitted only when the window was hidden, so a size the user set while it stays
    // open is kept. The width and height are the header lengths plus the frame on both sides, so
    // every column and row shows without scrolling.
    if (!isVisible()) {
        table_->resizeColumnsToContents();
        resize(table_->horizontalHeader()->length() + 2 * table_->frameWidth(),
               table_->verticalHeader()->length() + table_->horizontalHeader()->height() +
                   2 * table_->frameWidth());
    }
    show();
    raise();
    activateWindow();
}

void PartOverview::Refresh() {
    // A hidden table is not filled; Open fills it when it is shown.
    if (isVisible())
        Fill();
}

void PartOverview::Fill() {
    // While filling_ is set, CellChanged drops the itemChanged signals these writes raise. It is
    // cleared at the end, or no user edit would be applied.
    filling_ = true;
    const ChannelBank shown = p_.editor.ShownSetUp();
    // A silent part's volume cell is greyed with the palette's disabled text brush. Every other
    // level cell gets an empty brush, which returns it to the default colour.
    const QBrush silentText = palette().brush(QPalette::Disabled, QPalette::Text);
    for (int row = 0; row < kChannelCount; ++row) {
        const TChannelData &record = shown[static_cast<std::size_t>(row)];
        const bool silent = p_.mutes.Silent(row);
        for (std::size_t column = 0; column < kOverviewColumns.size(); ++column) {
            QTableWidgetItem *item = table_->item(row, static_cast<int>(column));
            // Flags are rebuilt for each cell: every cell can be selected, dragged and dropped on,
            // and each kind adds Editable or UserCheckable as it needs. Number and Changed cells
            // stay read-only.
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
                                  Qt::ItemIsDropEnabled;
            switch (kOverviewColumns[column].kind) {
            case OverviewColumnKind::Number:
                item->setText(QString::number(row + 1));
                break;
            case OverviewColumnKind::Name:
                item->setText(FromShiftJis(TrackNameOf(record)));
                flags |= Qt::ItemIsEditable;
                break;
            case OverviewColumnKind::Bank:
                item->setText(QStringLiteral("%1/%2").arg(record.Map).arg(record.Variation));
                flags |= Qt::ItemIsEditable;
                break;
            case OverviewColumnKind::Program: {
                const QString listed = p_.program.ListedProgram(record);
                // A program the list cannot name shows as its number. kValueRole keeps the number
                // either way, for the spin box.
                item->setText(listed.isEmpty() ? QString::number(record.Program) : listed);
                item->setData(kValueRole, record.Program);
                flags |= Qt::ItemIsEditable;
                break;
            }
            case OverviewColumnKind::Level: {
                const int value = record.*kOverviewColumns[column].field;
                item->setText(QString::number(value));
                item->setData(kValueRole, value);
                item->setForeground(silent && kOverviewColumns[column].field == &TChannelData::Volume
                                        ? silentText
                                        : QBrush());
                flags |= Qt::ItemIsEditable;
                break;
            }
            case OverviewColumnKind::Changed: {
                const QStringList changed = ChangedSoundParameters(record, row);
                // A star marks a part with at least one such parameter off its default, and the
                // tooltip names them all.
                item->setText(changed.isEmpty() ? QString() : QStringLiteral("*"));
                item->setToolTip(changed.join(QStringLiteral(", ")));
                break;
            }
            case OverviewColumnKind::Mute:
            case OverviewColumnKind::Solo: {
                const bool on = kOverviewColumns[column].kind == OverviewColumnKind::Mute
                                    ? p_.mutes.Muted(row)
                                    : p_.mutes.Soloed(row);
                // Clicking one of these check boxes raises itemChanged, so mute and solo reach
                // EditCell like any edit.
                item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
                flags |= Qt::ItemIsUserCheckable;
                break;
            }
            }
            item->setFlags(flags);
        }
    }
    // The row of the channel the main window edits stands out.
    table_->selectRow(p_.editor.Current());
    filling_ = false;
}

void PartOverview::CellChanged(QTableWidgetItem *item) {
    if (filling_)
        return;
    const int channel = item->row();
    // column refers to a constant kOverviewColumns entry, so capturing it by reference outlives
    // this call.
    const OverviewColumn &column = kOverviewColumns[static_cast<std::size_t>(item->column())];
    p_.handlers.Run([this, channel, &column, item] { EditCell(channel, column, *item); });
}

void PartOverview::EditCell(int channel, const OverviewColumn &column,
                            const QTableWidgetItem &item) {
    const int value = item.data(kValueRole).toInt();
    switch (column.kind) {
    case OverviewColumnKind::Name:
        // The typed text goes to Rename as it is.
        p_.editor.Rename(channel, item.text());
        break;
    case OverviewColumnKind::Level:
        SetValue(channel, column.field, value);
        break;
    case OverviewColumnKind::Program:
        // The shown channel's program goes through the program group, which keeps the main
        // window's list in step. Another channel's record is changed and sent with its own map and
        // variation.
        if (channel == p_.editor.Current()) {
            p_.program.PickProgram(value);
        } else {
            TChannelData &record = p_.editor.Channels()[static_cast<std::size_t>(channel)];
            record.Program = value;
            TransmitBankAndProgram(p_.device, channel, record.Map, record.Variation, value);
        }
        break;
    case OverviewColumnKind::Mute:
        p_.mutes.SetMuted(channel, item.checkState() == Qt::Checked);
        break;
    case OverviewColumnKind::Solo:
        p_.mutes.SetSoloed(channel, item.checkState() == Qt::Checked);
        break;
    case OverviewColumnKind::Bank:
        // Text that fails ParseBank changes nothing.
        if (const auto bank = ParseBank(item.text()))
            SetBank(channel, bank->first, bank->second);
        break;
    case OverviewColumnKind::Number:
    // These cells are read-only, so no edit can come from them.
    case OverviewColumnKind::Changed:
        break;
    }
}

void PartOverview::SetValue(int channel, ValueField field, int value) {
    const PartParameter &row = ParameterOf(field);
    // The shown channel is edited through its control, which sends what the
    // main window sends and keeps the controls the working copy they are.
    if (channel == p_.editor.Current())
        if (const ControlPair *pair = p_.parts.PairOf(row)) {
            p_.handlers.AssignText(pair->edit, QString::number(value));
            return;
        }
    // For any other channel, the record is changed and the value is then sent on that channel.
    p_.editor.Channels()[static_cast<std::size_t>(channel)].*field = value;
    TransmitParameter(p_.device, channel, row, value);
}

void PartOverview::SetBank(int channel, int map, int variation) {
    // The shown channel's bank goes through the program group. Other channels keep their program
    // and resend it after the new bank.
    if (channel == p_.editor.Current()) {
        p_.program.PickBank(map, variation);
        return;
    }
    TChannelData &record = p_.editor.Channels()[static_cast<std::size_t>(channel)];
    record.Map = map;
    record.Variation = variation;
    TransmitBankAndProgram(p_.device, channel, map, variation, record.Program);
}

void PartOverview::Dropped(int from, int to, Qt::KeyboardModifiers modifiers) {
    // With Shift held at the drop, the two channels are swapped; otherwise the source channel is
    // copied onto the target.
    if (modifiers & Qt::ShiftModifier)
        p_.edits.Swap(from, to);
    else
        p_.edits.CopyOnto(from, to);
}
