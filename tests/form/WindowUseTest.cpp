// Using the window from the keyboard and the wheel, and how its controls are
// drawn: the tab order, the first focus, the wheel, the bars beside their
// edits, the group captions and the drop-down lists.

#include "tests/support/FormHarness.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSlider>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QWheelEvent>

namespace {

// With no focus the name is "(none)", so a failing comparison still prints something readable.
QString FocusName() {
    const QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(none)");
}

// One notch of the wheel, down, over the middle of the widget.
void TurnWheel(QWidget *widget) {
    const QPointF centre = QRectF(widget->rect()).center();
    // An angle delta of -120 is one notch down. sendEvent delivers it to the widget directly,
    // wherever the cursor is.
    QWheelEvent event(centre, widget->mapToGlobal(centre), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

int VisibleRows(QComboBox *list) {
    // The popup is shown so that its view is laid out. The integer division counts only the rows
    // that fit whole.
    list->showPopup();
    QAbstractItemView *view = list->view();
    const int rows = view->viewport()->height() / view->sizeHintForRow(0);
    list->hidePopup();
    return rows;
}

} // namespace

class WindowUseTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void tabGoesThroughTheControlsInTheDesignedOrder();
    void wheelChangesAListOrABarOnlyWhenItHasTheFocus_data();
    void wheelChangesAListOrABarOnlyWhenItHasTheFocus();
    void barsLeaveTheirEditsWhole_data();
    void barsLeaveTheirEditsWhole();
    void groupCaptionsSitOnTheFrameLine();
    void listsDropDownTheirDesignedRows();

  private:
    std::unique_ptr<FormHarness> harness;
    TForm1 *form = nullptr;
};

void WindowUseTest::init() {
    harness = std::make_unique<FormHarness>();
    harness->CopyShippedData();
    form = &harness->Start();
    // The window must be active for the focus and key tests below to reach it.
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    harness->ClearTraffic();
}

void WindowUseTest::cleanup() { harness.reset(); }

void WindowUseTest::tabGoesThroughTheControlsInTheDesignedOrder() {
    // Vibrato, Low Pass Filter, Envelope, the channel, Preview (the octave's
    // arrows are no stop), Program, Volume, Effect, the track name, the part
    // settings at the right, the rhythm assignment's list last; round again.
    const QStringList designed{"Edit1",      "TrackBar1", "Edit2",      "TrackBar2", "Edit3",      "TrackBar3",
                               "Edit4",      "TrackBar4", "Edit6",      "TrackBar6", "Edit7",      "TrackBar7",
                               "Edit8",      "TrackBar8", "Edit9",      "TrackBar9", "ComboBox1",  "Edit10",
                               "Edit5",      "TrackBar5", "Edit11",     "Edit12",    "ComboBox2",  "Edit14",
                               "TrackBar14", "Edit15",    "TrackBar15", "Edit16",    "TrackBar16", "Edit17",
                               "TrackBar17", "Edit18",    "Edit19",     "TrackBar19", "Edit20",
                               "TrackBar20", "Edit21",    "TrackBar21", "Edit22",    "TrackBar22",
                               "Edit23",     "TrackBar23", "Edit24",    "TrackBar24", "Edit25",
                               "TrackBar25", "ComboBox3", "Edit1"};
    // The list starts with the first focus and ends with Edit1 again, so the loop also checks that
    // Tab wraps round.
    QStringList visited{FocusName()};
    while (visited.size() < designed.size()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(FocusName());
    }
    QCOMPARE(visited, designed);
    // Backtab from Edit1 must go to the last stop, ComboBox3.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(FocusName(), QStringLiteral("ComboBox3"));
    // Moving the focus alone must send nothing.
    QVERIFY(harness->Sent().isEmpty());
}

void WindowUseTest::wheelChangesAListOrABarOnlyWhenItHasTheFocus_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<int>("changed");
    // A focused list moves one item per notch, and the focused reverb bar moves three steps down.
    // An unfocused control, the velocity bar included, does not change at all.
    QTest::newRow("channel selector, not focused") << "ComboBox1" << false << 0;
    QTest::newRow("channel selector, focused") << "ComboBox1" << true << 1;
    QTest::newRow("program list, not focused") << "ComboBox2" << false << 0;
    QTest::newRow("program list, focused") << "ComboBox2" << true << 1;
    QTest::newRow("reverb bar, not focused") << "TrackBar16" << false << 0;
    QTest::newRow("reverb bar, focused") << "TrackBar16" << true << -3;
    QTest::newRow("velocity bar, not focused") << "TrackBar5" << false << 0;
}

void WindowUseTest::wheelChangesAListOrABarOnlyWhenItHasTheFocus() {
    QFETCH(QString, control);
    QFETCH(bool, focused);
    QFETCH(int, changed);
    auto *widget = form->findChild<QWidget *>(control);
    form->Channels[1].Chorus = 5; // so that a switch to channel 2 sends something
    // A list is read by its current index and any other control as a slider value.
    const auto value = [widget] {
        if (auto *list = qobject_cast<QComboBox *>(widget))
            return list->currentIndex();
        return qobject_cast<QSlider *>(widget)->value();
    };
    const int before = value();
    if (focused)
        widget->setFocus();
    TurnWheel(widget);
    QCOMPARE(value() - before, changed);
    // Traffic is sent exactly when the value changed.
    QCOMPARE(harness->Sent().isEmpty(), changed == 0);
    // The wheel never moves the focus. Without setFocus it stays on Edit1, the first focus.
    QCOMPARE(FocusName(), focused ? control : QStringLiteral("Edit1"));
    // Whatever the wheel did, the current channel must follow the channel selector's index.
    QCOMPARE(form->CurrentChannel, form->ComboBox1->currentIndex());
}

void WindowUseTest::barsLeaveTheirEditsWhole_data() {
    QTest::addColumn<int>("number");
    // The edits that have a bar beside them, in tab order.
    for (int number : {1, 2, 3, 4, 6, 7, 8, 9, 5, 14, 17})
        QTest::addRow("Edit%d", number) << number;
}

void WindowUseTest::barsLeaveTheirEditsWhole() {
    QFETCH(int, number);
    QLineEdit *edit = harness->Edit(number);
    // The edit drawn in its group looks as the edit drawn by itself.
    const QImage inGroup = edit->parentWidget()->grab(edit->geometry()).toImage();
    const QImage alone = edit->grab().toImage();
    // Both images are converted to one format so that only the pixels are compared.
    QCOMPARE(inGroup.convertToFormat(QImage::Format_RGB32), alone.convertToFormat(QImage::Format_RGB32));
}

void WindowUseTest::groupCaptionsSitOnTheFrameLine() {
    for (QGroupBox *group : form->findChildren<QGroupBox *>()) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.lineWidth = 1;
        option.textAlignment = group->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect label =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        const QRect frame =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, group);
        // The caption's box must straddle the frame's top line and start at least 4 pixels in from
        // the frame's left edge. The frame starts at the group's left edge.
        QVERIFY2(label.top() < frame.top() && frame.top() < label.bottom(), qPrintable(group->title()));
        QVERIFY2(label.left() >= frame.left() + 4, qPrintable(group->title()));
        QCOMPARE(frame.left(), 0);
    }
}

void WindowUseTest::listsDropDownTheirDesignedRows() {
    // The program list drops down 30 rows, the channel list 16.
    QCOMPARE(VisibleRows(form->ComboBox2), 30);
    QCOMPARE(VisibleRows(form->ComboBox1), 16);
}

QTEST_MAIN(WindowUseTest)
#include "WindowUseTest.moc"
