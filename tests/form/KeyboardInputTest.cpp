// A controller keyboard on a MIDI input plays the channel being edited:
// the window's "MIDI入力" submenu, what is passed on and to which channel,
// notes held across a channel change, and an input that goes away.

#include "tests/support/FormHarness.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTest>

namespace {
// "93 3C 64" packed as a port takes it.
std::uint32_t Packed(const QString &text) {
    std::uint32_t message = 0;
    int shift = 0;
    for (const QString &byte : text.split(QLatin1Char(' '))) {
        message |= byte.toUInt(nullptr, 16) << shift;
        shift += 8;
    }
    return message;
}
} // namespace

class KeyboardInputTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void theSubmenuListsTheInputsBehindDoNotUse();
    void whatAPlayerDoesGoesToTheEditedChannel_data();
    void whatAPlayerDoesGoesToTheEditedChannel();
    void aChannelChangeEndsHeldNotesWhereTheySound_data();
    void aChannelChangeEndsHeldNotesWhereTheySound();
    void anInputThatGoesAwayIsLetGoOfQuietly();
    void doNotUseAndClosingTheWindowEndWhatTheKeyboardHolds_data();
    void doNotUseAndClosingTheWindowEndWhatTheKeyboardHolds();

  private:
    // Opens the submenu, as the user does, and waits for its items.
    void OpenSubmenu() {
        emit form->MIDIIn1->aboutToShow();
        QCoreApplication::processEvents();
    }
    QAction *InputItem(int id) const {
        return form->findChild<QAction *>(QStringLiteral("Input%1").arg(id));
    }
    void Choose(int id) {
        OpenSubmenu();
        QVERIFY(InputItem(id));
        InputItem(id)->trigger();
    }
    // The keyboard plays each message in turn; what the window sent for them.
    QStringList Play(const QStringList &messages, int input = 0) {
        harness->ClearTraffic();
        for (const QString &message : messages)
            harness->platform.PlayInput(input, Packed(message));
        QCoreApplication::processEvents();
        return harness->Sent();
    }
    void SelectChannel(int index) {
        form->ComboBox1->setCurrentIndex(index);
        emit form->ComboBox1->activated(index);
    }

    std::unique_ptr<FormHarness> harness;
    TForm1 *form = nullptr;
};

void KeyboardInputTest::init() {
    harness = std::make_unique<FormHarness>();
    harness->platform.AddInput("Keys A");
    harness->platform.AddInput("Keys B");
    harness->CopyShippedData();
    form = &harness->Start();
    harness->ClearTraffic();
}

void KeyboardInputTest::cleanup() { harness.reset(); }

void KeyboardInputTest::theSubmenuListsTheInputsBehindDoNotUse() {
    QCOMPARE(Captions(form->MIDIIn1), (QStringList{QStringLiteral("使用しない"), "-"}));
    QVERIFY(form->KI1->isChecked());
    OpenSubmenu();
    QCOMPARE(Captions(form->MIDIIn1),
             (QStringList{QStringLiteral("使用しない"), "-", "Keys A", "Keys B"}));
    // The output's items are where they were, below the submenu.
    QCOMPARE(form->KMIDI1->actions().indexOf(form->MIDIIn1->menuAction()), 2);
    Choose(1);
    QVERIFY(InputItem(1)->isChecked());
    QVERIFY(!form->KI1->isChecked());
    QCOMPARE(harness->platform.OpenInputs(), 1);
    // Nothing reaches the output merely by choosing.
    QVERIFY(harness->Sent().isEmpty());
}

void KeyboardInputTest::whatAPlayerDoesGoesToTheEditedChannel_data() {
    QTest::addColumn<QStringList>("played");
    QTest::addColumn<QStringList>("sent");
    // The keyboard sends on channel 4; channel 6 is edited.
    QTest::newRow("key down and up") << QStringList{"93 3C 64", "83 3C 40"}
                                     << QStringList{"95 3C 64", "95 3C 00"};
    QTest::newRow("release as a note-on at zero")
        << QStringList{"93 3C 64", "93 3C 00"} << QStringList{"95 3C 64", "95 3C 00"};
    QTest::newRow("pitch bend") << QStringList{"E3 00 50"} << QStringList{"E5 00 50"};
    QTest::newRow("modulation") << QStringList{"B3 01 40"} << QStringList{"B5 01 40"};
    QTest::newRow("sustain") << QStringList{"B3 40 7F", "B3 40 00"}
                             << QStringList{"B5 40 7F", "B5 40 00"};
    QTest::newRow("channel pressure") << QStringList{"D3 30"} << QStringList{"D5 30"};
    QTest::newRow("key pressure") << QStringList{"A3 3C 20"} << QStringList{"A5 3C 20"};
    // What would change the part behind the window's back, or is no playing.
    QTest::newRow("program change") << QStringList{"C3 05"} << QStringList{};
    QTest::newRow("volume, bank and data entry")
        << QStringList{"B3 07 64", "B3 00 01", "B3 20 02", "B3 06 10"} << QStringList{};
    QTest::newRow("all notes off") << QStringList{"B3 7B 00"} << QStringList{};
    QTest::newRow("a release without its press") << QStringList{"83 3C 40"} << QStringList{};
}

void KeyboardInputTest::whatAPlayerDoesGoesToTheEditedChannel() {
    QFETCH(QStringList, played);
    QFETCH(QStringList, sent);
    SelectChannel(5);
    Choose(0);
    QCOMPARE(Play(played), sent);
}

void KeyboardInputTest::aChannelChangeEndsHeldNotesWhereTheySound_data() {
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<QStringList>("atTheChange");
    QTest::addColumn<QStringList>("afterwards");
    QTest::addColumn<QStringList>("sentAfterwards");
    // Channel 1 is edited while the keys go down, then channel 3.
    QTest::newRow("a held key ends at once, its release is spent")
        << QStringList{"90 3C 64"} << QStringList{"90 3C 00"} << QStringList{"80 3C 40"}
        << QStringList{};
    QTest::newRow("the next press plays the new channel")
        << QStringList{"90 3C 64", "90 40 64"} << QStringList{"90 3C 00", "90 40 00"}
        << QStringList{"90 43 64"} << QStringList{"92 43 64"};
    QTest::newRow("the pedal ends there and holds the new channel")
        << QStringList{"B0 40 7F"} << QStringList{"B0 40 00", "B2 40 7F"}
        << QStringList{"B0 40 00"} << QStringList{"B2 40 00"};
    QTest::newRow("a released key and a lifted pedal leave nothing to end")
        << QStringList{"90 3C 64", "80 3C 00", "B0 40 7F", "B0 40 00"} << QStringList{}
        << QStringList{} << QStringList{};
}

void KeyboardInputTest::aChannelChangeEndsHeldNotesWhereTheySound() {
    QFETCH(QStringList, held);
    QFETCH(QStringList, atTheChange);
    QFETCH(QStringList, afterwards);
    QFETCH(QStringList, sentAfterwards);
    Choose(0);
    Play(held);
    harness->ClearTraffic();
    SelectChannel(2);
    // Showing another channel may send its set-up too; the notes and the
    // pedal are the keyboard's.
    QStringList keyboard;
    for (const QString &message : harness->Sent())
        if (message.startsWith(QLatin1Char('9')) || message.startsWith(QLatin1Char('8')) ||
            (message.startsWith(QLatin1Char('B')) && message.mid(3, 2) == QLatin1String("40")))
            keyboard.append(message);
    QCOMPARE(keyboard, atTheChange);
    QCOMPARE(Play(afterwards), sentAfterwards);
}

void KeyboardInputTest::anInputThatGoesAwayIsLetGoOfQuietly() {
    Choose(0);
    Play({"90 3C 64"});
    harness->ClearTraffic();
    harness->platform.RemoveInput(0);
    OpenSubmenu();
    QVERIFY(form->KI1->isChecked());
    QVERIFY(!InputItem(0)->isVisible());
    QVERIFY(InputItem(1)->isVisible());
    QCOMPARE(harness->Sent(), QStringList{"90 3C 00"});
    QCOMPARE(harness->platform.OpenInputs(), 0);
    QVERIFY(harness->messages.isEmpty());
    QVERIFY(harness->errors.isEmpty());
    // Another input plays as the first did.
    Choose(1);
    QCOMPARE(Play({"95 3C 64"}, 1), QStringList{"90 3C 64"});
}

void KeyboardInputTest::doNotUseAndClosingTheWindowEndWhatTheKeyboardHolds_data() {
    QTest::addColumn<bool>("closeTheWindow");
    QTest::newRow("do not use") << false;
    QTest::newRow("closing the window") << true;
}

void KeyboardInputTest::doNotUseAndClosingTheWindowEndWhatTheKeyboardHolds() {
    QFETCH(bool, closeTheWindow);
    Choose(0);
    Play({"90 3C 64", "B0 40 7F"});
    harness->ClearTraffic();
    if (closeTheWindow)
        form->close();
    else
        form->KI1->trigger();
    QCOMPARE(harness->Sent(), (QStringList{"90 3C 00", "B0 40 00"}));
    QCOMPARE(harness->platform.OpenInputs(), 0);
    QVERIFY(form->KI1->isChecked());
    // A message still on its way from the input let go of plays nothing.
    harness->platform.PlayInput(0, Packed("90 3C 64"));
    QCoreApplication::processEvents();
    QCOMPARE(harness->Sent(), (QStringList{"90 3C 00", "B0 40 00"}));
}

QTEST_MAIN(KeyboardInputTest)
#include "KeyboardInputTest.moc"
