// The parameter pairs: what typing, moving a bar and showing a channel send.

#include "tests/support/FormHarness.h"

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
    void everyPartParameterIsBoundAndSendsWhateverItsWidgetsAreCalled();
    void rateAndDelaySayWhatTheyActOn();
    void typingSendsOneMessagePerChange_data();
    void typingSendsOneMessagePerChange();
    void outOfRangeTextHoldsTheBarAndTheWire_data();
    void outOfRangeTextHoldsTheBarAndTheWire();
    void textThatCanNeverBeANumberShowsTheConversionError_data();
    void textThatCanNeverBeANumberShowsTheConversionError();
    void numberWithoutADigitYetSendsNothingAndIsNoError_data();
    void numberWithoutADigitYetSendsNothingAndIsNoError();
    void barMovedByTheUserSendsTwiceThenOnceAtTheEnd();
    void barMovedFromCodeSendsNothing();
    void draggingVolumeSendsTheFinalValueAtLeastTwice();
    void velocityPairMovesInStepAndSendsNothing();
    void showChannelSendsOnlyChangedFields();
    void showChannelOfEqualValuesSendsNothingAndReadsTheListOnce();
    void storeChannelTakesEveryControl();
    void trackNameIsHeldToElevenShiftJisBytes();
    void trackNameTakesOnlyWhatShiftJisHolds_data();
    void trackNameTakesOnlyWhatShiftJisHolds();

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

// The table is what binds: each row that the window edits has its own pair,
// with the row's range and default, and the handlers find the row by the
// widgets themselves, so renaming every widget changes nothing on the wire.
void ParameterTest::everyPartParameterIsBoundAndSendsWhateverItsWidgetsAreCalled() {
    // Collects each pair's edit so that two rows bound to the same edit fail the check below; rows
    // carried as a bank are skipped here and in the second loop.
    QList<const QLineEdit *> edits;
    for (const PartParameter &row : kPartParameters) {
        if (row.carrier == Carrier::Bank)
            continue;
        if (!row.choices.empty()) {
            // A setting of named states is a list of them instead.
            const ChoiceControl *choice = form->ChoiceOf(row);
            QVERIFY2(choice && choice->box && !form->PairOf(row), row.caption);
            QCOMPARE(choice->box->count(), qsizetype(row.choices.size()));
            // A list of named states must have one entry per value in the row's range, so the
            // index is the value minus the minimum; a row from 0 to 2 has three entries, and a
            // default of 1 selects index 1.
            QCOMPARE(row.maximum - row.minimum + 1, int(row.choices.size()));
            QCOMPARE(choice->box->currentIndex(), row.defaultValue - row.minimum);
            continue;
        }
        const ControlPair *pair = form->PairOf(row);
        QVERIFY2(pair && pair->edit && pair->bar, row.caption);
        QVERIFY2(!edits.contains(pair->edit), row.caption);
        edits.append(pair->edit);
        QCOMPARE(pair->bar->minimum(), row.minimum);
        QCOMPARE(pair->bar->maximum(), row.maximum);
        QCOMPARE(pair->edit->text(), QString::number(row.defaultValue));
    }
    // Every object, widgets and actions alike, gets the same name, so any handler that looked its
    // control up by name would find the wrong one or none.
    for (QObject *child : form->findChildren<QObject *>())
        child->setObjectName(QStringLiteral("renamed"));

    // Channel 5 (index 4) makes every status byte B4, so the expected messages below carry that
    // channel.
    form->CurrentChannel = 4;
    for (const PartParameter &row : kPartParameters) {
        // The part settings' messages have a table of their own (PartSettingTest).
        if (row.carrier == Carrier::Bank || row.group == PartGroup::Part)
            continue;
        const ControlPair *pair = form->PairOf(row);
        harness->ClearTraffic();
        pair->edit->setText(QStringLiteral("5"));
        // The row's controller or NRPN number as two upper-case hex digits; number 8 gives "08",
        // number 91 gives "5B".
        const QString number = QStringLiteral("%1").arg(row.number, 2, 16, QLatin1Char('0')).toUpper();
        // An NRPN value is centred on 64, so typing 5 sends 0x45; a plain controller sends the
        // value itself, 05.
        const QStringList expected = row.carrier == Carrier::Nrpn
                                         ? QStringList{"B4 63 01", "B4 62 " + number, "B4 06 45"}
                                         : QStringList{"B4 " + number + " 05"};
        QCOMPARE(harness->Sent(), expected);
        QCOMPARE(pair->bar->value(), 5);

        harness->ClearTraffic();
        // One step up from 5 must show 6 in the edit, which proves the bar feeds the edit and not
        // only the other way round.
        pair->bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(pair->edit->text(), QStringLiteral("6"));
        QCOMPARE(harness->Sent().size(), 2 * expected.size()); // the edit's send, then the bar's
    }
    QVERIFY(harness->errors.isEmpty());
}

// The rate and the delay alone change nothing on most tones: their hints
// say which vibrato they shape. The depth needs no hint.
void ParameterTest::rateAndDelaySayWhatTheyActOn() {
    // Each entry is a pointer to a member of the channel record; ParameterOf finds the table row
    // it belongs to.
    for (ValueField field : {&TChannelData::VibRate, &TChannelData::VibDelay, &TChannelData::VibDepth}) {
        const ControlPair *pair = form->PairOf(ParameterOf(field));
        QVERIFY(pair);
        // Only the depth is expected without the hint; the rate and the delay must carry both
        // texts on the edit and on the bar.
        const bool hinted = field != &TChannelData::VibDepth;
        for (QWidget *control : std::initializer_list<QWidget *>{pair->edit, pair->bar}) {
            QCOMPARE(control->toolTip().contains(QStringLiteral("ﾓｼﾞｭﾚｰｼｮﾝ ﾎｲｰﾙ")), hinted);
            QCOMPARE(control->toolTip().contains(QStringLiteral("Depth")), hinted);
        }
    }
}

// Each row is typed key by key, so every prefix that is already a number sends. For "12" the rate
// sends 64+1 (0x41) and then 64+12 (0x4C); "-" and "+" alone send nothing, so "-10" sends 0x3F
// (64-1) and then 0x36 (64-10).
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
    QTest::newRow("attack -10") << 7 << QStringLiteral("-10")
                                << QStringList{"B0 63 01", "B0 62 63", "B0 06 3F", "B0 63 01", "B0 62 63", "B0 06 36"};
    QTest::newRow("volume +9") << 14 << QStringLiteral("+9") << QStringList{"B0 07 09"};
}

void ParameterTest::typingSendsOneMessagePerChange() {
    QFETCH(int, edit);
    QFETCH(QString, typed);
    QFETCH(QStringList, sent);
    harness->Type(harness->Edit(edit), typed);
    QCOMPARE(harness->Sent(), sent);
    // The bar ends on the whole typed value; "+9" reads as 9.
    QCOMPARE(harness->Bar(edit)->value(), typed.toInt());
    QVERIFY(harness->errors.isEmpty());
}

// The bar is clamped to its range and the wire to a data byte. A rate of 100 holds the bar at 63
// and sends 64+63 = 0x7F; -70 holds it at -64 and sends 0x00. The huge value must clamp without
// overflowing into a negative.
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
    // Every byte after the status byte of every message must stay below 0x80.
    for (const auto &message : harness->platform.Messages())
        for (std::size_t i = 1; i < message.size(); ++i)
            QVERIFY2(message[i] < 0x80, "a data byte would read as a status byte");
}

// Each text here is wrong whatever is typed after it, even a trailing space after a digit, so the
// conversion error shows at once and neither the bar nor the wire moves.
void ParameterTest::textThatCanNeverBeANumberShowsTheConversionError_data() {
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("text");
    QTest::newRow("letter") << 7 << QStringLiteral("x");
    QTest::newRow("sign and letter") << 7 << QStringLiteral("-x");
    QTest::newRow("two signs") << 14 << QStringLiteral("--");
    QTest::newRow("space after the sign") << 16 << QStringLiteral("- ");
    QTest::newRow("space after the number") << 1 << QStringLiteral("1 ");
}

void ParameterTest::textThatCanNeverBeANumberShowsTheConversionError() {
    QFETCH(int, edit);
    QFETCH(QString, text);
    const int before = harness->Bar(edit)->value();
    harness->Edit(edit)->setText(text);
    // Exactly one error is collected, and it quotes the text as typed.
    QCOMPARE(harness->errors, QStringList{QStringLiteral("'%1' は整数ではありません.").arg(text)});
    QCOMPARE(harness->Bar(edit)->value(), before);
    QVERIFY(harness->Sent().isEmpty());
}

// Each text could still become a number once more is typed, so it must pass silently: no error, no
// message, no bar movement.
void ParameterTest::numberWithoutADigitYetSendsNothingAndIsNoError_data() {
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << 16 << QString();
    QTest::newRow("minus") << 7 << QStringLiteral("-");
    QTest::newRow("plus") << 14 << QStringLiteral("+");
    QTest::newRow("dollar") << 3 << QStringLiteral("$");
    QTest::newRow("0x") << 17 << QStringLiteral("0x");
    QTest::newRow("spaces and minus") << 9 << QStringLiteral("  -");
    QTest::newRow("map minus") << 11 << QStringLiteral("-");
    QTest::newRow("variation 0x") << 12 << QStringLiteral("0x");
}

void ParameterTest::numberWithoutADigitYetSendsNothingAndIsNoError() {
    QFETCH(int, edit);
    QFETCH(QString, typed);
    QSlider *bar = harness->Bar(edit); // the map and the variation have none
    // Without a bar there is no value to hold; only the absence of sends and errors is checked.
    const int before = bar ? bar->value() : 0;
    harness->Edit(edit)->setText(typed); // "0x" typed key by key would send the 0 first
    QVERIFY(harness->errors.isEmpty());
    QVERIFY(harness->Sent().isEmpty());
    if (bar)
        QCOMPARE(bar->value(), before);
}

// Edit 7 is the attack, an NRPN centred on 64, so one step right sends 0x41 each time.
void ParameterTest::barMovedByTheUserSendsTwiceThenOnceAtTheEnd() {
    QSlider *bar = harness->Bar(7);
    QTest::keyClick(bar, Qt::Key_Right); // one step, then the end of the key press
    QCOMPARE(harness->Edit(7)->text(), QStringLiteral("1"));
    const QStringList nrpn{"B0 63 01", "B0 62 63", "B0 06 41"};
    // Two sends while the key moves the bar and one when the key press ends, all of the same
    // value.
    QCOMPARE(harness->Sent(), nrpn + nrpn + nrpn);
    QVERIFY(harness->errors.isEmpty());
}

// A bar set from code must neither send nor update its edit, which still shows 0.
void ParameterTest::barMovedFromCodeSendsNothing() {
    harness->Bar(3)->setValue(20);
    harness->Bar(15)->setValue(20);
    QVERIFY(harness->Sent().isEmpty());
    QCOMPARE(harness->Edit(3)->text(), QStringLiteral("0"));
}

// Each position is delivered as a user drag from 99 down to 90; 90 is 0x5A.
void ParameterTest::draggingVolumeSendsTheFinalValueAtLeastTwice() {
    QSlider *bar = harness->Bar(14);
    for (int position = 99; position >= 90; --position) {
        bar->setSliderPosition(position);
        bar->triggerAction(QAbstractSlider::SliderMove);
    }
    QTest::mouseRelease(bar, Qt::LeftButton);
    QCOMPARE(harness->Edit(14)->text(), QStringLiteral("90"));
    // The final value goes out during the drag and again on release, and nothing else may follow
    // it.
    QVERIFY(harness->Sent().count(QStringLiteral("B0 07 5A")) >= 2);
    QCOMPARE(harness->Sent().last(), QStringLiteral("B0 07 5A"));
}

// Bar 5 and Edit5 follow each other both ways, but this pair has no message of its own.
void ParameterTest::velocityPairMovesInStepAndSendsNothing() {
    QSlider *bar = harness->Bar(5);
    bar->setSliderPosition(20);
    bar->triggerAction(QAbstractSlider::SliderMove);
    QCOMPARE(form->Edit5->text(), QStringLiteral("20"));
    harness->Type(form->Edit5, QStringLiteral("64"));
    QCOMPARE(bar->value(), 64);
    QVERIFY(harness->Sent().isEmpty());
}

// Only fields that differ from what the controls held are sent: the cutoff of -20 goes out as NRPN
// 01/20 with 64-20 = 0x2C, the chorus as controller 5D with 10 = 0x0A, on channel 4's status B3.
void ParameterTest::showChannelSendsOnlyChangedFields() {
    form->Channels[3] = DefaultChannelValues(3);
    form->Channels[3].Cutoff = -20;
    form->Channels[3].Chorus = 10;
    form->CurrentChannel = 3;
    form->ShowChannel(3);
    QCOMPARE(harness->Sent(), (QStringList{"B3 63 01", "B3 62 20", "B3 06 2C", "B3 5D 0A"}));
    QCOMPARE(harness->Bar(4)->value(), -20);
}

// A new bank makes the program list reload exactly once, and the program then selects index 4 in
// that new list.
void ParameterTest::showChannelOfEqualValuesSendsNothingAndReadsTheListOnce() {
    const int loads = form->ProgramListLoads;
    form->Channels[1].Map = 2; // a different bank: the list changes, nothing is sent
    form->Channels[1].Variation = 8;
    form->Channels[1].Program = 4;
    form->ShowChannel(1);
    QVERIFY(harness->Sent().isEmpty());
    QCOMPARE(form->ProgramListLoads, loads + 1);
    QCOMPARE(form->ComboBox2->currentIndex(), 4);
    // The list must be marked ready again after the reload.
    QVERIFY(form->ProgramReady);
}

void ParameterTest::storeChannelTakesEveryControl() {
    // Edits 5 (velocity) and the name edit are left out; each edit here gets its number negated,
    // so the record shows which field each edit fed, edit 6 giving a resonance of -6.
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

    // With no program selected, the stored program is -1, the combo box's own index for no
    // selection.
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
    // The name is measured in bytes only once it is stored in the record.
    form->StoreChannel(0);
    QCOMPARE(TrackNameOf(form->Channels[0]).size(), std::size_t{11});
}

void ParameterTest::trackNameTakesOnlyWhatShiftJisHolds_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("e acute") << QStringLiteral("é") << QStringLiteral("0A") << QByteArray("0A");
    QTest::newRow("euro") << QStringLiteral("€") << QStringLiteral("0A") << QByteArray("0A");
    QTest::newRow("emoji") << QStringLiteral("\U0001F3B9") << QStringLiteral("0A") << QByteArray("0A");
    QTest::newRow("between letters") << QStringLiteral("xéy") << QStringLiteral("0Axy") << QByteArray("0Axy");
    QTest::newRow("kanji and kana") << QStringLiteral("笛ﾌ") << QStringLiteral("0A笛ﾌ") << QByteArray("0A\x93\x4A\xCC");
    QTest::newRow("backslash") << QStringLiteral("\\") << QStringLiteral("0A\\") << QByteArray("0A\\");
}

// Characters that Shift JIS cannot hold are dropped as they are typed, both from what the edit
// shows and from what is stored.
void ParameterTest::trackNameTakesOnlyWhatShiftJisHolds() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QByteArray, stored);
    // Focus and the cursor at the end make the typed characters follow the name already shown,
    // "0A".
    form->Edit18->setFocus();
    form->Edit18->end(false);
    // One event per character, as an input method delivers them.
    for (qsizetype pos = 0; pos < typed.size();) {
        // A character outside the basic plane is two UTF-16 units and must travel in one event, or
        // the edit would receive half a surrogate pair.
        const qsizetype width = typed.at(pos).isHighSurrogate() ? 2 : 1;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed.mid(pos, width));
        QCoreApplication::sendEvent(form->Edit18, &press);
        pos += width;
    }
    QCOMPARE(form->Edit18->text(), shown);
    form->StoreChannel(0);
    QCOMPARE(QByteArray::fromStdString(TrackNameOf(form->Channels[0])), stored);
}

QTEST_MAIN(ParameterTest)
#include "ParameterTest.moc"
