// The menu in columns measures its items only when it is shown: a menu
// filled while hidden must come up laid out as one filled in view, and a
// click must find the item drawn under it.

#include "ui/widgets/ColumnMenu.h"

#include <QSignalSpy>
#include <QTest>

namespace {
QString Caption(int item) {
    return QStringLiteral("%1:ﾋﾟｱﾉ %2").arg(item, 3, 10, QLatin1Char('0')).arg(item);
}

void Fill(ColumnMenu &menu, int from, int to) {
    for (int item = from; item < to; ++item)
        menu.AddItem(Caption(item), item);
}

// Just inside the top right corner: the first item of the last column.
QPoint TopRight(const ColumnMenu &menu) {
    return {menu.width() - 5, 5};
}
} // namespace

class ColumnMenuTest : public QObject {
    Q_OBJECT
  private slots:
    void filledHiddenComesUpAsFilledInView_data();
    void filledHiddenComesUpAsFilledInView();
    void itemsAddedInViewAreLaidOutAtOnce();
    void clearingInViewShrinksTheMenu();
};

void ColumnMenuTest::filledHiddenComesUpAsFilledInView_data() {
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("topRightItem");
    QTest::newRow("one item") << 1 << 0;
    QTest::newRow("one full column") << 16 << 0;
    QTest::newRow("one item in a second column") << 17 << 16;
    QTest::newRow("three columns") << 33 << 32;
}

void ColumnMenuTest::filledHiddenComesUpAsFilledInView() {
    QFETCH(int, items);
    QFETCH(int, topRightItem);
    ColumnMenu hidden;
    Fill(hidden, 0, items);
    hidden.Popup({0, 0});
    QVERIFY(hidden.isVisible());

    ColumnMenu inView;
    Fill(inView, 0, 1);
    inView.Popup({0, 0});
    Fill(inView, 1, items);
    QCOMPARE(hidden.size(), inView.size());

    QSignalSpy chosen(&hidden, &ColumnMenu::triggered);
    QTest::mouseClick(&hidden, Qt::LeftButton, {}, TopRight(hidden));
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toInt(), topRightItem);
}

void ColumnMenuTest::itemsAddedInViewAreLaidOutAtOnce() {
    ColumnMenu menu;
    Fill(menu, 0, 16);
    menu.Popup({0, 0});
    const int oneColumn = menu.width();
    Fill(menu, 16, 17);
    QVERIFY(menu.width() > oneColumn);

    QSignalSpy chosen(&menu, &ColumnMenu::triggered);
    QTest::mouseClick(&menu, Qt::LeftButton, {}, TopRight(menu));
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toInt(), 16);
}

void ColumnMenuTest::clearingInViewShrinksTheMenu() {
    ColumnMenu menu;
    Fill(menu, 0, 20);
    menu.Popup({0, 0});
    const QSize full = menu.size();
    menu.Clear();
    QVERIFY(menu.width() < full.width() && menu.height() < full.height());

    QSignalSpy chosen(&menu, &ColumnMenu::triggered);
    QTest::mouseClick(&menu, Qt::LeftButton, {}, {5, 5});
    QCOMPARE(chosen.count(), 0);
}

QTEST_MAIN(ColumnMenuTest)
#include "ColumnMenuTest.moc"
