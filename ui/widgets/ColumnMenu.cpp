/*
 * Shows a popup menu whose items are laid out in side-by-side columns with a bar line between
 * them. Append decides whether each item starts a new column. Columns groups item indices by those
 * breaks, and Measure turns them into cell rectangles and bar positions. Layout caches that result
 * in geometry_, which painting and hit-testing both read. Mouse and arrow keys move highlighted_,
 * an item index, and Choose hides the menu and emits triggered with that index for any item that
 * is not a separator.
 */
#include "ui/widgets/ColumnMenu.h"

#include "ui/widgets/MenuColumns.h"
#include "core/ShiftJis.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <algorithm>

namespace {
// Margin between the menu's edge and its cells on every side.
constexpr int kFrame = 3;
// Added to each column's widest item width.
constexpr int kTextPadding = 8;
// Space between columns; the bar line is drawn at its middle.
constexpr int kBarGap = 4;
constexpr int kSeparatorHeight = 7;
} // namespace

// Mouse tracking lets the highlight follow the pointer without a button held. Because the menu is
// not deleted on close, it can be hidden and shown again.
ColumnMenu::ColumnMenu(QWidget *parent) : QWidget(parent, Qt::Popup) {
    setMouseTracking(true);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

// The break is decided from the count before this item is added.
void ColumnMenu::Append(Item item) {
    item.barBreak = StartsNewColumn(Count(), item.separator);
    items_.push_back(std::move(item));
    ItemsChanged();
}

// laidOut_ is cleared so that the next show measures again.
void ColumnMenu::ItemsChanged() {
    laidOut_ = false;
    // Measuring an item shapes its text, the dearest part of filling a menu;
    // a hidden menu is measured once, when it is shown, instead of again
    // for every item added to it.
    if (isVisible())
        Layout();
}

void ColumnMenu::AddItem(const QString &caption, int tag) { Append({caption, tag, false, false}); }

void ColumnMenu::AddSeparator() { Append({QStringLiteral("-"), 0, true, false}); }

// The highlight is cleared because the old indices no longer name the same items.
void ColumnMenu::Clear() {
    items_.clear();
    highlighted_ = -1;
    ItemsChanged();
}

// A new column starts at the first item and at each item marked barBreak. Example: five items with
// a break on item 3 give {0,1,2} and {3,4}.
std::vector<std::vector<int>> ColumnMenu::Columns() const {
    std::vector<std::vector<int>> columns;
    for (int i = 0; i < Count(); ++i) {
        if (columns.empty() || items_[i].barBreak)
            columns.emplace_back();
        columns.back().push_back(i);
    }
    return columns;
}

// No check mark, icon or shortcut space is reserved, so each cell is only as wide as its text
// needs. Separators carry no text.
QStyleOptionMenuItem ColumnMenu::ItemOption(const Item &item, const QRect &rect) const {
    QStyleOptionMenuItem option;
    option.initFrom(this);
    option.rect = rect;
    option.menuItemType = item.separator ? QStyleOptionMenuItem::Separator : QStyleOptionMenuItem::Normal;
    if (!item.separator)
        option.text = PlainCaption(item.caption);
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    option.maxIconWidth = 0;
    option.reservedShortcutWidth = 0;
    option.menuRect = rect;
    return option;
}

// The font gives the bare text size, and the style adds its own menu-item margins to it.
QSize ColumnMenu::ItemSize(const Item &item) const {
    const QStyleOptionMenuItem option = ItemOption(item, QRect());
    const QSize text(item.separator ? 0 : fontMetrics().horizontalAdvance(option.text),
                     item.separator ? kSeparatorHeight : fontMetrics().height());
    return style()->sizeFromContents(QStyle::CT_MenuItem, &option, text, this);
}

// Each column is as wide as its widest item plus padding. Example: columns of widths 100 and 80
// span x 3–103 and 107–187, with a bar at 105. The trailing gap is removed, so the total width is
// 190.
ColumnMenu::Geometry ColumnMenu::Measure() const {
    Geometry geometry;
    int x = kFrame;
    int height = 0;
    for (const auto &column : Columns()) {
        std::vector<QSize> sizes;
        int width = 0;
        for (int index : column) {
            sizes.push_back(ItemSize(items_[index]));
            width = std::max(width, sizes.back().width() + kTextPadding);
        }
        int y = kFrame;
        for (std::size_t row = 0; row < column.size(); ++row) {
            geometry.cells.push_back({column[row], QRect(x, y, width, sizes[row].height())});
            y += sizes[row].height();
        }
        height = std::max(height, y);
        x += width;
        geometry.barLines.push_back(x + kBarGap / 2);
        x += kBarGap;
    }
    if (!geometry.barLines.empty()) {
        geometry.barLines.pop_back(); // no bar after the last column
        x -= kBarGap;
    }
    geometry.size = QSize(x + kFrame, height + kFrame);
    return geometry;
}

void ColumnMenu::Layout() {
    geometry_ = Measure();
    laidOut_ = true;
    resize(geometry_.size);
    update();
}

QSize ColumnMenu::sizeHint() const {
    return laidOut_ ? geometry_.size : Measure().size;
}

// Layout runs before placing so that width() and height() are the new size. The clamp keeps the
// menu inside the available area, and std::max pins it to the left or top edge when it is larger
// than that area.
void ColumnMenu::Popup(const QPoint &globalPos) {
    if (items_.empty())
        return;
    Layout();
    QPoint at = globalPos;
    if (const QScreen *screen = QWidget::screen()) {
        const QRect area = screen->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    highlighted_ = -1;
    move(at);
    show();
    // Focus is taken so that keyPressEvent gets the arrows and Enter.
    setFocus();
}

void ColumnMenu::showEvent(QShowEvent *event) {
    // Shown without Popup(): still never painted with the geometry of other items.
    if (!laidOut_)
        Layout();
    QWidget::showEvent(event);
}

// Hiding comes first. An index of -1, from Enter with nothing highlighted, or a separator only
// closes the menu.
void ColumnMenu::Choose(int index) {
    hide();
    if (index >= 0 && index < Count() && !items_[index].separator)
        emit triggered(index);
}

void ColumnMenu::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QStyleOption frame;
    frame.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelMenu, &frame, &painter, this);
    style()->drawPrimitive(QStyle::PE_FrameMenu, &frame, &painter, this);
    for (const Cell &cell : geometry_.cells) {
        const Item &item = items_[cell.index];
        QStyleOptionMenuItem option = ItemOption(item, cell.rect);
        if (cell.index == highlighted_)
            option.state |= QStyle::State_Selected;
        style()->drawControl(QStyle::CE_MenuItem, &option, &painter, this);
    }
    // Bar lines run from the top frame to just above the bottom frame.
    painter.setPen(palette().color(QPalette::Mid));
    for (int x : geometry_.barLines)
        painter.drawLine(x, kFrame, x, height() - kFrame - 1);
}

// Separators never count as hits, so they can never be highlighted or chosen with the mouse.
int ColumnMenu::ItemAtPoint(const QPoint &point) const {
    for (const Cell &cell : geometry_.cells)
        if (cell.rect.contains(point) && !items_[cell.index].separator)
            return cell.index;
    return -1;
}

void ColumnMenu::mouseMoveEvent(QMouseEvent *event) {
    const int index = ItemAtPoint(event->position().toPoint());
    // The menu repaints only when the highlighted item changes.
    if (index != highlighted_) {
        highlighted_ = index;
        update();
    }
}

void ColumnMenu::leaveEvent(QEvent *) {
    highlighted_ = -1;
    update();
}

void ColumnMenu::mouseReleaseEvent(QMouseEvent *event) {
    // A release outside the menu closes it. A release on a separator or an empty gap leaves it
    // open.
    if (!rect().contains(event->position().toPoint())) {
        hide();
        return;
    }
    const int index = ItemAtPoint(event->position().toPoint());
    if (index >= 0)
        Choose(index);
}

void ColumnMenu::MoveHighlight(int rowStep, int columnStep) {
    const auto columns = Columns();
    if (columns.empty())
        return;
    // With nothing highlighted, this stays at column 0 with row -1.
    int column = 0;
    int row = -1;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const auto found = std::find(columns[c].begin(), columns[c].end(), highlighted_);
        if (found != columns[c].end()) {
            column = static_cast<int>(c);
            row = static_cast<int>(found - columns[c].begin());
        }
    }
    const int columnCount = static_cast<int>(columns.size());
    // Columns wrap around. Example: with three columns, a step left from column 0 gives (0-1+3)%3
    // = 2.
    column = (column + columnStep + columnCount) % columnCount;
    const auto &cells = columns[column];
    const int rows = static_cast<int>(cells.size());
    // Down starts at the last row and Up at the first, so the step below wraps to the first or
    // last item.
    if (row < 0) // nothing highlighted yet: the first step lands on the first or last item
        row = rowStep > 0 ? rows - 1 : 0;
    // A sideways move keeps the row, cut to the new column's length.
    row = std::min(row, rows - 1);
    // Step over separators; give up after a full turn.
    for (int tries = 0; tries < rows; ++tries) {
        // A sideways move does not shift the row on its first try. It steps down only when it
        // lands on a separator.
        if (rowStep != 0 || tries > 0)
            row = (row + (rowStep == 0 ? 1 : rowStep) + rows) % rows;
        if (!items_[cells[row]].separator)
            break;
    }
    highlighted_ = cells[row];
    update();
}

void ColumnMenu::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Up: MoveHighlight(-1, 0); break;
    case Qt::Key_Down: MoveHighlight(1, 0); break;
    case Qt::Key_Left: MoveHighlight(0, -1); break;
    case Qt::Key_Right: MoveHighlight(0, 1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: Choose(highlighted_); break;
    case Qt::Key_Escape: hide(); break;
    // Other keys go to QWidget's default handling.
    default: QWidget::keyPressEvent(event);
    }
}
