// The parameter pairs: what typing, moving a bar and showing a channel send.

#include "FormHarness.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

class ParameterTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void typingSendsOneMessagePerChange_data();
    void typingSendsOneMessagePerChange();
    void outOfRangeTextHoldsTheBarAndTheWire_data();
    void outOfRangeTextHoldsTheBarAndTheWire();
    void badTextShowsTheConversionErrorAndSendsNothing();
    void emptyEditSendsNothingAndIsNoError();
    void barMovedByTheUserSendsTwiceThenOnceAtTheEnd();
    void barMovedFromCodeSendsNothing();
    void draggingVolumeSendsTheFinalValueAtLeastTwice();
    void velocityPairMovesInStepAndSendsNothing();
    void showChannelSendsOnlyChangedFields();
    void showChannelOfEqualValuesSendsNothingAndReadsTheListOnce();
    void storeChannelTakesEveryControl();
    void trackNameIsHeldToElevenShiftJisBytes();

  private:
    std::unique_ptr<FormHarness> harness;
    TForm1 *form = nullptr;
};

void ParameterTest::init() {
    harness = std::make_unique<FormHarness>();
    harness->CopyShippedData();
    form = &harness->Start();
    harness->ClearTraffic();
}

void ParameterTest::cleanup() { harness.reset(); }

void ParameterTest::typingSendsOneMessagePerChange_data() {
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("vibrato rate 12") << 1 << QStringLiteral("12")
                                     << QStringList{"B0 63 01", "B0 62 08", "B0 06 41",
                                                    "B0 63 01", "B0 62 08", "B0 06 4C"};
    QTest::newRow("release 5") << 9 << QStringLiteral("5")
                                                         << QStringList{"B0 63 01", "B0 62 66", "B0 06 45"};
    QTest::newRow("reverb 90") << 16 << QStringLiteral("90") << QStringList{"B0 5B 09", "B0 5B 5A"};
    QTest::newRow("chorus 7") << 17 << QStringLiteral("7") << QStringList{"B0 5D 07"};
}

void ParameterTest::typingSendsOneMessagePerChange() {
    QFETCH(int, edit);
    QFETCH(QString, typed);
    QFETCH(QStringList, sent);
    harness->Type(harness->Edit(edit), typed);
    QCOMPARE(harness->Sent(), sent);
    QCOMPARE(harness->Bar(edit)->value(), typed.toInt());
    QVERIFY(harness->errors.isEmpty());
}

void ParameterTest::outOfRangeTextHoldsTheBarAndTheWire_data() {
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("last");
    QTest::newRow("rate 100") << 1 << QStringLiteral("100") << 63 << QStringLiteral("B0 06 7F");
    QTest::newRow("rate -70") << 1 << QStringLiteral("-70") << -64 << QStringLiteral("B0 06 00");
    QTest::newRow("volume 300") << 14 << QStringLiteral("300") << 127 << QStringLiteral("B0 07 7F");
    QTest::newRow("volume -1") << 14 << QStringLiteral("-1") << 0 << QStringLiteral("B0 07 00");
    QTest::newRow("huge") << 2 << QStringLiteral("2147483647") << 63 << QStringLiteral("B0 06 7F");
}

void ParameterTest::outOfRangeTextHoldsTheBarAndTheWire() {
    QFETCH(int, edit);
    QFETCH(QString, text);
    QFETCH(int, bar);
    QFETCH(QString, last);
    harness->Edit(edit)->setText(text); // as pasted in one go
    QCOMPARE(harness->Bar(edit)->value(), bar);
    QCOMPARE(harness->Sent().last(), last);
    for (const auto &message : harness->platform.Messages())
        for (std::size_t i = 1; i < message.size(); ++i)
            QVERIFY2(message[i] < 0x80, "a data byte would read as a status byte");
}

void ParameterTest::badTextShowsTheConversionErrorAndSendsNothing() {
    harness->Bar(7)->setValue(10);
    harness->Type(harness->Edit(7), QStringLiteral("-"));
    QCOMPARE(harness->errors, QStringList{QStringLiteral("'-' は整数ではありません.")});
    QCOMPARE(harness->Bar(7)->value(), 10);
    QVERIFY(harness->Sent().isEmpty());
    harness->Type(harness->Edit(7), QStringLiteral("x"));
    QCOMPARE(harness->errors.last(), QStringLiteral("'x' は整数ではありません."));
}

void ParameterTest::emptyEditSendsNothingAndIsNoError() {
    harness->Edit(16)->clear();
    QVERIFY(harness->Sent().isEmpty());
    QVERIFY(harness->errors.isEmpty());
    QCOMPARE(harness->Bar(16)->value(), 40);
}

void ParameterTest::barMovedByTheUserSendsTwiceThenOnceAtTheEnd() {
    QSlider *bar = harness->Bar(7);
    QTest::keyClick(bar, Qt::Key_Right); // one step, then the end of the key press
    QCOMPARE(harness->Edit(7)->text(), QStringLiteral("1"));
    const QStringList nrpn{"B0 63 01", "B0 62 63", "B0 06 41"};
    QCOMPARE(harness->Sent(), nrpn + nrpn + nrpn);
    QVERIFY(harness->errors.isEmpty());
}

void ParameterTest::barMovedFromCodeSendsNothing() {
    harness->Bar(3)->setValue(20);
    harness->Bar(15)->setValue(20);
    QVERIFY(harness->Sent().isEmpty());
    QCOMPARE(harness->Edit(3)->text(), QStringLiteral("0"));
}

void ParameterTest::draggingVolumeSendsTheFinalValueAtLeastTwice() {
    QSlider *bar = harness->Bar(14);
    for (int position = 99; position >= 90; --position) {
        bar->setSliderPosition(position);
        bar->triggerAction(QAbstractSlider::SliderMove);
    }
    QTest::mouseRelease(bar, Qt::LeftButton);
    QCOMPARE(harness->Edit(14)->text(), QStringLiteral("90"));
    QVERIFY(harness->Sent().count(QStringLiteral("B0 07 5A")) >= 2);
    QCOMPARE(harness->Sent().last(), QStringLiteral("B0 07 5A"));
}

void ParameterTest::velocityPairMovesInStepAndSendsNothing() {
    QSlider *bar = harness->Bar(5);
    bar->setSliderPosition(20);
    bar->triggerAction(QAbstractSlider::SliderMove);
    QCOMPARE(form->Edit5->text(), QStringLiteral("20"));
    harness->Type(form->Edit5, QStringLiteral("64"));
    QCOMPARE(bar->value(), 64);
    QVERIFY(harness->Sent().isEmpty());
}

void ParameterTest::showChannelSendsOnlyChangedFields() {
    form->Channels[3] = DefaultChannelValues();
    form->Channels[3].Cutoff = -20;
    form->Channels[3].Chorus = 10;
    form->MidiOut->Channel = 3;
    form->ShowChannel(3);
    QCOMPARE(harness->Sent(), (QStringList{"B3 63 01", "B3 62 20", "B3 06 2C", "B3 5D 0A"}));
    QCOMPARE(harness->Bar(4)->value(), -20);
}

void ParameterTest::showChannelOfEqualValuesSendsNothingAndReadsTheListOnce() {
    const int loads = form->ProgramListLoads;
    form->Channels[1].Map = 2; // a different bank: the list changes, nothing is sent
    form->Channels[1].Variation = 8;
    form->Channels[1].Program = 4;
    form->ShowChannel(1);
    QVERIFY(harness->Sent().isEmpty());
    QCOMPARE(form->ProgramListLoads, loads + 1);
    QCOMPARE(form->ComboBox2->currentIndex(), 4);
    QVERIFY(form->ProgramReady);
}

void ParameterTest::storeChannelTakesEveryControl() {
    const int values[] = {1, 2, 3, 4, 6, 7, 8, 9};
    for (int number : values)
        harness->Edit(number)->setText(QString::number(-number));
    form->Edit11->setText(QStringLiteral("2"));
    form->Edit12->setText(QStringLiteral("8"));
    form->ComboBox2->setCurrentIndex(33);
    harness->Edit(14)->setText(QStringLiteral("110"));
    harness->Edit(15)->setText(QStringLiteral("90"));
    harness->Edit(16)->setText(QStringLiteral("0"));
    harness->Edit(17)->setText(QStringLiteral("10"));
    form->Edit18->setText(QStringLiteral("Lead"));
    form->StoreChannel(6);
    const TChannelData &record = form->Channels[6];
    QCOMPARE(TrackNameOf(record), std::string("Lead"));
    QCOMPARE(record.VibRate, -1);
    QCOMPARE(record.Resonance, -6);
    QCOMPARE(record.Release, -9);
    QCOMPARE(record.Map, 2);
    QCOMPARE(record.Variation, 8);
    QCOMPARE(record.Program, 33);
    QCOMPARE(record.Volume, 110);
    QCOMPARE(record.Expression, 90);
    QCOMPARE(record.Reverb, 0);
    QCOMPARE(record.Chorus, 10);

    form->ComboBox2->setCurrentIndex(-1);
    form->StoreChannel(6);
    QCOMPARE(form->Channels[6].Program, -1);
}

void ParameterTest::trackNameIsHeldToElevenShiftJisBytes() {
    form->Edit18->clear();
    // QTest types Latin-1 only; these key events carry their text as an input method would.
    for (const QChar character : QStringLiteral("ピアノ左手ﾍﾞｰｽ")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(form->Edit18, &press);
    }
    // Five two-byte characters take ten bytes; one one-byte kana fits after them.
    QCOMPARE(form->Edit18->text(), QStringLiteral("ピアノ左手ﾍ"));
    form->StoreChannel(0);
    QCOMPARE(TrackNameOf(form->Channels[0]).size(), std::size_t{11});
}

QTEST_MAIN(ParameterTest)
#include "ParameterTest.moc"
