// The device menu, the reset messages and the preview keyboard.

#include "FormHarness.h"
#include "KeyPanel.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWindow>

namespace {
QAction *DeviceItem(TForm1 &form, int id) {
    return form.findChild<QAction *>(QStringLiteral("Device%1").arg(id));
}
} // namespace

class DeviceKeyboardTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void resetMenuSendsItsMessagesEachWithAPause_data();
    void resetMenuSendsItsMessagesEachWithAPause();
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
    void badOctaveShowsTheErrorButTheKeyStillMoves();
    void upDownStepsTheOctaveWithinItsRange();

  private:
    KeyPanel *Key(int panel) const {
        return form->findChild<KeyPanel *>(QStringLiteral("Panel%1").arg(panel));
    }
    std::unique_ptr<FormHarness> harness;
    TForm1 *form = nullptr;
};

void DeviceKeyboardTest::init() {
    harness = std::make_unique<FormHarness>(std::vector<std::string>{"Port A", "Port B"});
    harness->CopyShippedData();
    form = &harness->Start();
    harness->ClearTraffic();
}

void DeviceKeyboardTest::cleanup() { harness.reset(); }

void DeviceKeyboardTest::resetMenuSendsItsMessagesEachWithAPause_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("bytes");
    QTest::newRow("GM System On") << "GMSYstemM1" << "F0 7E 7F 09 01 F7";
    QTest::newRow("GS Reset") << "GSResetS1" << "F0 41 10 42 12 40 00 7F 00 41 F7";
    QTest::newRow("SC-88 Mode-1") << "SC88Mode111" << "F0 41 10 42 12 00 00 7F 00 01 F7";
    QTest::newRow("SC-88 Mode-2") << "SC88Mode221" << "F0 41 10 42 12 00 00 7F 01 00 F7";
}

void DeviceKeyboardTest::resetMenuSendsItsMessagesEachWithAPause() {
    QFETCH(QString, item);
    QFETCH(QString, bytes);
    harness->Trigger(item.toLatin1().constData());
    QCOMPARE(harness->Sent(), QStringList{bytes});
    const auto &events = harness->platform.Events();
    QCOMPARE(events.size(), std::size_t{2});
    QCOMPARE(events[1].kind, RecordedEvent::Kind::Pause);
    QCOMPARE(events[1].milliseconds, 50);
}

void DeviceKeyboardTest::choosingADeviceOpensItAndMarksIt() {
    DeviceItem(*form, 1)->trigger();
    QVERIFY(DeviceItem(*form, 1)->isChecked());
    QVERIFY(!form->MIDI1->isChecked());
    const auto &events = harness->platform.Events();
    // The old port is reset and closed before the new one opens.
    QCOMPARE(events[0].kind, RecordedEvent::Kind::Reset);
    QCOMPARE(events[1].kind, RecordedEvent::Kind::Close);
    QCOMPARE(events[2].kind, RecordedEvent::Kind::Open);
    QCOMPARE(events[2].device, 1);

    // The checked item again reopens its port.
    harness->ClearTraffic();
    DeviceItem(*form, 1)->trigger();
    QVERIFY(DeviceItem(*form, 1)->isChecked());
    QCOMPARE(harness->platform.Events().size(), std::size_t{3});
    QCOMPARE(harness->platform.OpenPorts(), 1);
    QVERIFY(harness->messages.isEmpty());
}

void DeviceKeyboardTest::aPortThatFailsLeavesNonOpenAndSaysSo() {
    harness->platform.FailOpen(0);
    DeviceItem(*form, 0)->trigger();
    QVERIFY(form->K1->isChecked());
    QVERIFY(!DeviceItem(*form, 0)->isChecked());
    QVERIFY(!form->MidiOut->IsOpen());
    QCOMPARE(harness->platform.OpenPorts(), 0);
    QCOMPARE(harness->messages, QStringList{QStringLiteral("オープンできません")});
}

void DeviceKeyboardTest::aPortThatFailsOnceLoadedLeavesNoneOpenAndSaysSo() {
    harness->platform.FailLater(kDefaultDevice);
    harness->Trigger("MIDI1");
    QTRY_VERIFY(form->K1->isChecked());
    QVERIFY(!form->MidiOut->IsOpen());
    QCOMPARE(harness->platform.OpenPorts(), 0);
    QCOMPARE(harness->messages, QStringList{QStringLiteral("オープンできません")});
}

// The user has chosen another port before the news of the first arrived.
void DeviceKeyboardTest::aLateFailureOfAnEarlierPortLeavesTheNewOneOpen() {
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
    harness->Trigger("K1");
    QVERIFY(form->K1->isChecked());
    QVERIFY(!form->MidiOut->IsOpen());
    harness->Trigger("K1");
    QVERIFY(form->K1->isChecked());
    harness->Type(harness->Edit(1), QStringLiteral("3"));
    QVERIFY(harness->Sent().isEmpty());
}

void DeviceKeyboardTest::leftPressPlaysTheKeyAndReleaseEndsIt() {
    form->MidiOut->Channel = 2;
    KeyPanel *c = Key(1);
    QTest::mousePress(c, Qt::LeftButton);
    QCOMPARE(harness->Sent(), QStringList{"92 3C 7F"});
    QVERIFY(c->Lowered());
    QCOMPARE(c->Color(), KeyPanel::kPressedWhite);
    QTest::mouseRelease(c, Qt::LeftButton);
    QCOMPARE(harness->Sent(), (QStringList{"92 3C 7F", "92 3C 00"}));
    QVERIFY(!c->Lowered());
    QCOMPARE(c->Color(), KeyPanel::kWhite);

    KeyPanel *cSharp = Key(6);
    QTest::mousePress(cSharp, Qt::LeftButton);
    QCOMPARE(cSharp->Color(), KeyPanel::kPressedBlack);
    QTest::mouseRelease(cSharp, Qt::LeftButton);
    QCOMPARE(cSharp->Color(), KeyPanel::kBlack);
    QCOMPARE(harness->Sent().mid(2), (QStringList{"92 3D 7F", "92 3D 00"}));
}

void DeviceKeyboardTest::releaseOutsideTheKeyStillEndsTheNote() {
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    KeyPanel *e = Key(3);
    // Through the window, as a real pointer goes: the pressed key keeps the
    // mouse, so a release far outside it comes back to it.
    QWindow *window = form->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, e->mapTo(form, QPoint(16, 90)));
    QTest::mouseRelease(window, Qt::LeftButton, {}, harness->Edit(1)->mapTo(form, QPoint(5, 5)));
    QCOMPARE(harness->Sent(), (QStringList{"90 40 7F", "90 40 00"}));
    QCOMPARE(e->Color(), KeyPanel::kWhite);
}

void DeviceKeyboardTest::otherButtonsDoNothing() {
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
    form->Edit10->setText(octave);
    form->Edit5->setText(velocity);
    harness->ClearTraffic();
    QTest::mousePress(Key(panel), Qt::LeftButton);
    QTest::mouseRelease(Key(panel), Qt::LeftButton);
    QCOMPARE(harness->Sent(), sent);
    QVERIFY(harness->errors.isEmpty());
}

void DeviceKeyboardTest::badOctaveShowsTheErrorButTheKeyStillMoves() {
    form->Edit10->setText(QStringLiteral("high"));
    QTest::mousePress(Key(8), Qt::LeftButton);
    QCOMPARE(harness->errors, QStringList{QStringLiteral("'high' は整数ではありません.")});
    QVERIFY(Key(8)->Lowered());
    QCOMPARE(Key(8)->Color(), KeyPanel::kPressedBlack);
    QTest::mouseRelease(Key(8), Qt::LeftButton);
    QCOMPARE(harness->errors.size(), 2);
    QCOMPARE(Key(8)->Color(), KeyPanel::kBlack);
    QVERIFY(harness->Sent().isEmpty());
}

void DeviceKeyboardTest::upDownStepsTheOctaveWithinItsRange() {
    auto *upDown = form->findChild<QWidget *>(QStringLiteral("UpDown1"));
    QVERIFY(upDown);
    const auto buttons = upDown->findChildren<QAbstractButton *>();
    QCOMPARE(buttons.size(), 2);
    for (int step = 0; step < 6; ++step)
        buttons[0]->click();
    QCOMPARE(form->Edit10->text(), QStringLiteral("8"));
    form->Edit10->setText(QStringLiteral("0"));
    for (int step = 0; step < 3; ++step)
        buttons[1]->click();
    QCOMPARE(form->Edit10->text(), QStringLiteral("-1"));
}

QTEST_MAIN(DeviceKeyboardTest)
#include "DeviceKeyboardTest.moc"
