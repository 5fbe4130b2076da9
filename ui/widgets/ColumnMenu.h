#pragma once
// A pop-up menu that lays its items out in columns with a vertical bar
// between them: every sixteenth item starts a new column, so a long list of
// tones or maps stays on screen. Qt's own menus have no column break.

#include <QString>
#include <QStyleOptionMenuItem>
#include <QWidget>
#include <vector>

class ColumnMenu : public QWidget {
    Q_OBJECT
  public:
    struct Item {
        QString caption;
        int tag = 0;
        bool separator = false;
        bool barBreak = false; // starts a new column
    };

    explicit ColumnMenu(QWidget *parent = nullptr);

    // Appends an item, starting a new column where the column rule says so.
    void AddItem(const QString &caption, int tag);
    void AddSeparator();
    void Clear();

    int Count() const { return static_cast<int>(items_.size()); }
    const Item &ItemAt(int index) const { return items_.at(index); }
    // The item indexes of each column, left to right.
    std::vector<std::vector<int>> Columns() const;

    // Shows the menu at a screen position; an empty menu shows nothing.
    void Popup(const QPoint &globalPos);
    // Closes the menu and reports the item as chosen, as a click on it does.
    void Choose(int index);

  signals:
    void triggered(int index);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    QSize sizeHint() const override;

  private:
    struct Cell {
        int index;
        QRect rect;
    };
    struct Geometry {
        std::vector<Cell> cells;
        std::vector<int> barLines; // x positions of the bars between columns
        QSize size;
    };
    void Append(Item item);
    void ItemsChanged();
    Geometry Measure() const;
    void Layout();
    int ItemAtPoint(const QPoint &point) const;
    QStyleOptionMenuItem ItemOption(const Item &item, const QRect &rect) const;
    QSize ItemSize(const Item &item) const;
    void MoveHighlight(int rowStep, int columnStep);

    std::vector<Item> items_;
    Geometry geometry_;
    bool laidOut_ = false; // geometry_ is that of items_
    int highlighted_ = -1;
};
