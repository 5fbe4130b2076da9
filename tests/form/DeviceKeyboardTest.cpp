// The device menu, the reset messages and the preview keyboard.

#include "tests/support/FormHarness.h"
#include "ui/widgets/KeyPanel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

namespace {
// Device menu items are found by the object name Device<id>; findChild returns null when no child
// has that name.
QAction *DeviceItem(TForm1 &form, int id) {
    return form.findChild<QAction *>(QStringLiteral("Device%1").arg(id));
}
} // namespace

class DeviceKeyboardTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void resetMenuSendsItsMessageAndGoesOn_data();
    void resetMenuSendsItsMessageAndGoesOn();
    void choosingADeviceOpensItAndMarksIt();
    void aPortThatFailsLeavesNonOpenAndSaysSo();
    void aPortThatFailsOnceLoadedLeavesNoneOpenAndSaysSo();
    void aLateFailureOfAnEarlierPortLeavesTheNewOneOpen();
    void doNotUseClosesThePort();
    void leftPressPlaysTheKeyAndReleaseEndsIt();
    void releaseOutsideTheKeyStillEndsTheNote();
    void otherButtonsDoNothing();
    void notesFollowOctaveAndVelocity_data();
    void notesFollowOctaveAndVelocity();
    void aFieldThatDoesNotConvertLeavesTheKeyUp_data();
    void aFieldThatDoesNotConvertLeavesTheKeyUp();
    void aReleaseTakenAwayEndsTheNoteOnce_data();
    void aReleaseTakenAwayEndsTheNoteOnce();
    void upDownStepsTheOctaveWithinItsRange();
    void arrowKeysAndButtonsStepFromATypedOctave_data();
    void arrowKeysAndButtonsStepFromATypedOctave();
    void releaseEndsTheNoteThatItsPressStarted_data();
    void releaseEndsTheNoteThatItsPressStarted();

  private:
    // Keys are found by the object name Panel<n>. By the rows below, Panel1 plays C, Panel3 E,
    // Panel6 C sharp and Panel10 B of the chosen octave, and Panel8 is drawn as a black key.
    KeyPanel *Key(int panel) const {
        return form->findChild<KeyPanel *>(QStringLiteral("Panel%1").arg(panel));
    }
    std::unique_ptr<FormHarness> harness;
    TForm1 *form = nullptr;
};

void DeviceKeyboardTest::init() {
    // Two fake output ports give device ids 0 and 1; the platform records each reset, close, open
    // and message for the checks.
    harness = std::make_unique<FormHarness>(std::vector<std::string>{"Port A", "Port B"});
    harness->CopyShippedData();
    form = &harness->Start();
    harness->ClearTraffic();
}

void DeviceKeyboardTest::cleanup() { harness.reset(); }

// Each row pairs a menu action's object name with the message expected on the port.
void DeviceKeyboardTest::resetMenuSendsItsMessageAndGoesOn_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("bytes");
    QTest::newRow("GM System On") << "GMSYstemM1" << "F0 7E 7F 09 01 F7";
    QTest::newRow("GS Reset") << "GSResetS1" << "F0 41 10 42 12 40 00 7F 00 41 F7";
    QTest::newRow("SC-88 Mode-1") << "SC88Mode111" << "F0 41 10 42 12 00 00 7F 00 01 F7";
    QTest::newRow("SC-88 Mode-2") << "SC88Mode221" << "F0 41 10 42 12 00 00 7F 01 00 F7";
}

void DeviceKeyboardTest::resetMenuSendsItsMessageAndGoesOn() {
    QFETCH(QString, item);
    QFETCH(QString, bytes);
    // The item is triggered by object name, as a menu click would trigger it.
    harness->Trigger(item.toLatin1().constData());
    QCOMPARE(harness->Sent(), QStringList{bytes});
    // The pause that follows is the port's to keep; the window goes on.
    QCOMPARE(harness->platform.Events().size(), std::size_t{1});
}

void DeviceKeyboardTest::choosingADeviceOpensItAndMarksIt() {
    // Triggering item 1 checks it and unchecks MIDI1.
    DeviceItem(*form, 1)->trigger();
    QVERIFY(DeviceItem(*form, 1)->isChecked());
    QVERIFY(!form->MIDI1->isChecked());
    const auto &events = harness->platform.Events();
    // The old port is reset and closed before the new one opens.
    QCOMPARE(events[0].kind, RecordedEvent::Kind::Reset);
    QCOMPARE(events[1].kind, RecordedEvent::Kind::Close);
    QCOMPARE(events[2].kind, RecordedEvent::Kind::Open);
    // The opened port is device 1, the item's id.
    QCOMPARE(events[2].device, 1);

    // The checked item again reopens its port.
    harness->ClearTraffic();
    DeviceItem(*form, 1)->trigger();
    QVERIFY(DeviceItem(*form, 1)->isChecked());
    // Reset, close, open, then the GS Reset and every channel.
    QCOMPARE(harness->platform.Events().size(), std::size_t{3 + 1 + 496});
    // Only one port is open afterwards, so the reopen closed the old port first, and no message
    // box appeared.
    QCOMPARE(harness->platform.OpenPorts(), 1);
    QVERIFY(harness->messages.isEmpty());
}

void DeviceKeyboardTest::aPortThatFailsLeavesNonOpenAndSaysSo() {
    // FailOpen makes the open of device 0 fail at once. The form falls back to K1 with no port
    // open and shows the message.
    harness->platform.FailOpen(0);
    DeviceItem(*form, 0)->trigger();
    QVERIFY(form->K1->isChecked());
    QVERIFY(!DeviceItem(*form, 0)->isChecked());
    QVERIFY(!form->MidiOut->IsOpen());
    QCOMPARE(harness->platform.OpenPorts(), 0);
    QCOMPARE(harness->messages, QStringList{QStringLiteral("オープンできません")});
}

void DeviceKeyboardTest::aPortThatFailsOnceLoadedLeavesNoneOpenAndSaysSo() {
    // FailLater lets the open succeed and reports the failure afterwards through the event loop,
    // so QTRY_VERIFY keeps processing events until K1 is checked.
    harness->platform.FailLater(kDefaultDevice);
    harness->Trigger("MIDI1");
    QTRY_VERIFY(form->K1->isChecked());
    QVERIFY(!form->MidiOut->IsOpen());
    QCOMPARE(harness->platform.OpenPorts(), 0);
    QCOMPARE(harness->messages, QStringList{QStringLiteral("オープンできません")});
}

// The user has chosen another port before the news of the first arrived.
void DeviceKeyboardTest::aLateFailureOfAnEarlierPortLeavesTheNewOneOpen() {
    // The default device's failure is still pending when device 1 is chosen. processEvents
    // delivers it, and it must not close or uncheck the port chosen since.
    harness->platform.FailLater(kDefaultDevice);
    harness->Trigger("MIDI1");
    DeviceItem(*form, 1)->trigger();
    QCoreApplication::processEvents();
    QVERIFY(DeviceItem(*form, 1)->isChecked());
    QVERIFY(form->MidiOut->IsOpen());
    QCOMPARE(harness->platform.OpenPorts(), 1);
    QVERIFY(harness->messages.isEmpty());
}

void DeviceKeyboardTest::doNotUseClosesThePort() {
    // Choosing K1 closes the port. Choosing it again keeps it checked rather than toggling it, and
    // edits then send nothing because no port is open.
    harness->Trigger("K1");
    QVERIFY(form->K1->isChecked());
    QVERIFY(!form->MidiOut->IsOpen());
    harness->Trigger("K1");
    QVERIFY(form->K1->isChecked());
    harness->Type(harness->Edit(1), QStringLiteral("3"));
    QVERIFY(harness->Sent().isEmpty());
}

void DeviceKeyboardTest::leftPressPlaysTheKeyAndReleaseEndsIt() {
    // CurrentChannel is set without the selector; that is enough for notes, which go out on
    // channel index 2.
    form->CurrentChannel = 2;
    KeyPanel *c = Key(1);
    QTest::mousePress(c, Qt::LeftButton);
    // At the starting settings, press sends note 3C with velocity 7F and release sends the same
    // note with velocity 0. The key is lowered and in its pressed colour only in between.
    QCOMPARE(harness->Sent(), QStringList{"92 3C 7F"});
    QVERIFY(c->Lowered());
    QCOMPARE(c->Color(), KeyPanel::kPressedWhite);
    QTest::mouseRelease(c, Qt::LeftButton);
    QCOMPARE(harness->Sent(), (QStringList{"92 3C 7F", "92 3C 00"}));
    QVERIFY(!c->Lowered());
    QCOMPARE(c->Color(), KeyPanel::kWhite);

    // Black keys have their own pair of colours, and Panel6 plays the next note, 3D.
    KeyPanel *cSharp = Key(6);
    QTest::mousePress(cSharp, Qt::LeftButton);
    QCOMPARE(cSharp->Color(), KeyPanel::kPressedBlack);
    QTest::mouseRelease(cSharp, Qt::LeftButton);
    QCOMPARE(cSharp->Color(), KeyPanel::kBlack);
    QCOMPARE(harness->Sent().mid(2), (QStringList{"92 3D 7F", "92 3D 00"}));
}

void DeviceKeyboardTest::releaseOutsideTheKeyStillEndsTheNote() {
    // The window must be exposed so events sent through it reach the widgets by position.
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    KeyPanel *e = Key(3);
    // Through the window, as a real pointer goes: the pressed key keeps the
    // mouse, so a release far outside it comes back to it.
    QWindow *window = form->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, e->mapTo(form, QPoint(16, 90)));
    QTest::mouseRelease(window, Qt::LeftButton, {}, harness->Edit(1)->mapTo(form, QPoint(5, 5)));
    // The release still ends note 40 on channel 0 and redraws the key white.
    QCOMPARE(harness->Sent(), (QStringList{"90 40 7F", "90 40 00"}));
    QCOMPARE(e->Color(), KeyPanel::kWhite);
}

void DeviceKeyboardTest::otherButtonsDoNothing() {
    // Right and middle buttons neither play nor lower the key.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mousePress(Key(1), button);
        QTest::mouseRelease(Key(1), button);
    }
    QVERIFY(harness->Sent().isEmpty());
    QVERIFY(!Key(1)->Lowered());
    QCOMPARE(Key(1)->Color(), KeyPanel::kWhite);
}

void DeviceKeyboardTest::notesFollowOctaveAndVelocity_data() {
    QTest::addColumn<QString>("octave");
    QTest::addColumn<QString>("velocity");
    QTest::addColumn<int>("panel");
    QTest::addColumn<QStringList>("sent");
    // The rows follow note = 12 * (octave + 1) + key position: C of octave -1 is 0, and B of
    // octave 8 is 12 * 9 + 11 = 119 = 77 hex. Velocity is held to 0..127, and 0 still sends the
    // note. Octave 9 on Panel10 and octave -2 on Panel12 send nothing, and no row raises an error.
    QTest::newRow("lowest C") << "-1" << "100" << 1 << QStringList{"90 00 64", "90 00 00"};
    QTest::newRow("highest B") << "8" << "1" << 10 << QStringList{"90 77 01", "90 77 00"};
    QTest::newRow("velocity 0") << "4" << "0" << 1 << QStringList{"90 3C 00", "90 3C 00"};
    QTest::newRow("velocity held to 127") << "4" << "500" << 1 << QStringList{"90 3C 7F", "90 3C 00"};
    QTest::newRow("octave 9 is no note") << "9" << "100" << 10 << QStringList{};
    QTest::newRow("octave -2 is no note") << "-2" << "100" << 12 << QStringList{};
}

void DeviceKeyboardTest::notesFollowOctaveAndVelocity() {
    QFETCH(QString, octave);
    QFETCH(QString, velocity);
    QFETCH(int, panel);
    QFETCH(QStringList, sent);
    // Edit10 holds the octave and Edit5 the velocity; they are set with setText, so nothing is
    // sent before the press.
    form->Edit10->setText(octave);
    form->Edit5->setText(velocity);
    harness->ClearTraffic();
    QTest::mousePress(Key(panel), Qt::LeftButton);
    QTest::mouseRelease(Key(panel), Qt::LeftButton);
    QCOMPARE(harness->Sent(), sent);
    QVERIFY(harness->errors.isEmpty());
}

void DeviceKeyboardTest::aFieldThatDoesNotConvertLeavesTheKeyUp_data() {
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("text");
    QTest::newRow("octave not a number") << 10 << "high";
    QTest::newRow("velocity empty") << 5 << "";
}

// The error box takes the release away, so a key left down would stay down.
void DeviceKeyboardTest::aFieldThatDoesNotConvertLeavesTheKeyUp() {
    QFETCH(int, edit);
    QFETCH(QString, text);
    // A field that does not convert stops the press with one conversion error; the key is not
    // lowered and stays black.
    harness->Edit(edit)->setText(text);
    harness->ClearTraffic();
    QTest::mousePress(Key(8), Qt::LeftButton);
    QCOMPARE(harness->errors, QStringList{QStringLiteral("'%1' は整数ではありません.").arg(text)});
    QVERIFY(!Key(8)->Lowered());
    QCOMPARE(Key(8)->Color(), KeyPanel::kBlack);
    // A release after a press that played nothing sends nothing and raises no second error.
    QTest::mouseRelease(Key(8), Qt::LeftButton);
    QCOMPARE(harness->errors.size(), 1); // the release has no note to end
    QVERIFY(!Key(8)->Lowered());
    QCOMPARE(Key(8)->Color(), KeyPanel::kBlack);
    QVERIFY(harness->Sent().isEmpty());
}

void DeviceKeyboardTest::aReleaseTakenAwayEndsTheNoteOnce_data() {
    QTest::addColumn<QString>("how");
    // Each row names one way the release can be lost before the key sees it.
    for (const char *how : {"menu opened by Alt+F", "modal message box", "window deactivated",
                            "window hidden", "window minimised", "mouse grabbed by another widget",
                            "button seen up elsewhere"})
        QTest::newRow(how) << QString::fromLatin1(how);
}

// Whatever keeps the release from the key, the note it started ends then,
// once, and the key is drawn up.
void DeviceKeyboardTest::aReleaseTakenAwayEndsTheNoteOnce() {
    QFETCH(QString, how);
    QWidget otherWindow; // shown before the press: its showing alone would end it
    otherWindow.resize(50, 50);
    // Only the deactivation row needs a second window, and it is shown before the press.
    if (how == "window deactivated")
        otherWindow.show();
    // The form must be the active window, so the press arrives as a user's would and the window
    // can later lose activation.
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    KeyPanel *e = Key(3);
    QWindow *window = form->windowHandle();
    // One point on key E is reused for every press and release sent through the window.
    const QPoint onKey = e->mapTo(form, QPoint(16, 90));
    QTest::mousePress(window, Qt::LeftButton, {}, onKey);
    QCOMPARE(harness->Sent(), QStringList{"90 40 7F"});
    QVERIFY(e->Lowered());

    // The box is created in every row but shown only in the modal row; closing it later does
    // nothing in the others.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Sonvara"), QStringLiteral("x"),
                    QMessageBox::Ok, form);
    if (how == "menu opened by Alt+F") {
        // Alt+F opens the form's menu as a popup, which takes the mouse.
        QTest::keyClick(form, Qt::Key_F, Qt::AltModifier);
        QVERIFY(QApplication::activePopupWidget());
    } else if (how == "modal message box") {
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
    } else if (how == "window deactivated") {
        otherWindow.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&otherWindow));
    } else if (how == "window hidden") {
        form->hide();
    } else if (how == "window minimised") {
        form->showMinimized();
    } else if (how == "mouse grabbed by another widget") {
        // While Edit11 holds the grab, the release goes to it instead of the key.
        form->Edit11->grabMouse();
        QTest::mouseRelease(window, Qt::LeftButton, {}, onKey);
        form->Edit11->releaseMouse();
    } else {
        // A move with no button held, sent to another widget, shows that the button is already up.
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), form->Edit11->mapToGlobal(QPointF(5, 5)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(form->Edit11, &move);
    }
    const QStringList ended{"90 40 7F", "90 40 00"};
    // In every row the note ends exactly once and the key is drawn up.
    QCOMPARE(harness->Sent(), ended);
    QVERIFY(!e->Lowered());
    QCOMPARE(e->Color(), KeyPanel::kWhite);

    // Back to the window; a release that still reaches the key ends nothing more.
    if (QWidget *popup = QApplication::activePopupWidget())
        QTest::keyClick(popup, Qt::Key_Escape);
    box.close();
    form->showNormal();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    // Both a release through the window and one sent straight to the key must send nothing,
    // because the note has already ended.
    QTest::mouseRelease(window, Qt::LeftButton, {}, onKey);
    QTest::mouseRelease(e, Qt::LeftButton);
    QCOMPARE(harness->Sent(), ended);
    QVERIFY(!e->Lowered());
    QVERIFY(harness->errors.isEmpty());

    // The key plays again as before.
    harness->ClearTraffic();
    // A new press and release play and end the note as before, so the lost release left no state
    // behind.
    QTest::mousePress(window, Qt::LeftButton, {}, onKey);
    QTest::mouseRelease(window, Qt::LeftButton, {}, onKey);
    QCOMPARE(harness->Sent(), ended);
}

void DeviceKeyboardTest::upDownStepsTheOctaveWithinItsRange() {
    // UpDown1 must hold two buttons; the test relies on the first stepping up and the second
    // stepping down.
    auto *upDown = form->findChild<QWidget *>(QStringLiteral("UpDown1"));
    QVERIFY(upDown);
    const auto buttons = upDown->findChildren<QAbstractButton *>();
    QCOMPARE(buttons.size(), 2);
    // Six steps up stop at the top, 8, from any start of 2 or more. Three steps down from 0 stop
    // at -1.
    for (int step = 0; step < 6; ++step)
        buttons[0]->click();
    QCOMPARE(form->Edit10->text(), QStringLiteral("8"));
    form->Edit10->setText(QStringLiteral("0"));
    for (int step = 0; step < 3; ++step)
        buttons[1]->click();
    QCOMPARE(form->Edit10->text(), QStringLiteral("-1"));
}

void DeviceKeyboardTest::arrowKeysAndButtonsStepFromATypedOctave_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("useKey");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Up key") << "4" << true << 1 << "5";
    QTest::newRow("Down key") << "0" << true << -1 << "-1";
    QTest::newRow("Down key at the bottom") << "-1" << true << -1 << "-1";
    QTest::newRow("Up key at the top") << "8" << true << 1 << "8";
    // The stepped result is held to -1..8 without overflowing: 2147483647 stepped either way shows
    // 8, and -2147483648 stepped down shows -1. Text that is no number steps from the last
    // position and shows 5 after Up, with no error.
    QTest::newRow("largest number, Up button") << "2147483647" << false << 1 << "8";
    QTest::newRow("smallest number, Down button") << "-2147483648" << false << -1 << "-1";
    QTest::newRow("largest number, Down key") << "2147483647" << true << -1 << "8";
    QTest::newRow("not a number steps from the last position") << "x" << true << 1 << "5";
}

void DeviceKeyboardTest::arrowKeysAndButtonsStepFromATypedOctave() {
    QFETCH(QString, typed);
    QFETCH(bool, useKey);
    QFETCH(int, delta);
    QFETCH(QString, shown);
    form->Edit10->setText(typed);
    if (useKey) {
        // The arrow keys act on Edit10 itself.
        QTest::keyClick(form->Edit10, delta > 0 ? Qt::Key_Up : Qt::Key_Down);
    } else {
        const auto buttons = form->findChild<QWidget *>(QStringLiteral("UpDown1"))->findChildren<QAbstractButton *>();
        buttons[delta > 0 ? 0 : 1]->click();
    }
    QCOMPARE(form->Edit10->text(), shown);
    QVERIFY(harness->errors.isEmpty());
}

void DeviceKeyboardTest::releaseEndsTheNoteThatItsPressStarted_data() {
    // Each row changes the octave or the channel between the press and the release.
    QTest::addColumn<QString>("between");
    QTest::newRow("octave typed") << "octave typed";
    QTest::newRow("octave stepped") << "octave stepped";
    QTest::newRow("octave cleared") << "octave cleared";
    QTest::newRow("octave not a number") << "octave not a number";
    QTest::newRow("octave out of range") << "octave out of range";
    QTest::newRow("channel switched") << "channel switched";
    QTest::newRow("channel set by New") << "channel set by New";
}

void DeviceKeyboardTest::releaseEndsTheNoteThatItsPressStarted() {
    QFETCH(QString, between);
    form->CurrentChannel = 2;
    // The selector is set to match CurrentChannel, since both are set directly without activated.
    form->ComboBox1->setCurrentIndex(2);
    QTest::mousePress(Key(3), Qt::LeftButton); // E of octave 4 on channel 3
    if (between == "octave typed") {
        harness->Type(form->Edit10, QStringLiteral("6"));
    } else if (between == "octave stepped") {
        QTest::keyClick(form->Edit10, Qt::Key_Down);
    } else if (between == "octave cleared") {
        form->Edit10->clear();
    } else if (between == "octave not a number") {
        form->Edit10->setText(QStringLiteral("low"));
    } else if (between == "octave out of range") {
        form->Edit10->setText(QStringLiteral("12"));
    } else if (between == "channel switched") {
        form->ComboBox1->setCurrentIndex(7);
        emit form->ComboBox1->activated(7);
    } else {
        harness->Trigger("New1");
    }
    harness->ClearTraffic();
    QTest::mouseRelease(Key(3), Qt::LeftButton);
    // The release ends note 40 on channel index 2, the note and channel the press used, whatever
    // changed in between. It raises no error even when the octave field no longer converts.
    QCOMPARE(harness->Sent(), QStringList{"92 40 00"});
    QVERIFY(harness->errors.isEmpty());

    // The channel being edited is unchanged by the release.
    harness->ClearTraffic();
    // The edit goes out on the channel the selector shows: 7 after the switch, 0 after New, 2
    // otherwise. So the release did not change the channel being edited.
    harness->Type(harness->Edit(17), QStringLiteral("1"));
    QCOMPARE(harness->Sent().size(), 1);
    QCOMPARE(harness->Sent().first().left(2),
             QStringLiteral("B%1").arg(form->ComboBox1->currentIndex(), 0, 16).toUpper());
}

QTEST_MAIN(DeviceKeyboardTest)
#include "DeviceKeyboardTest.moc"
