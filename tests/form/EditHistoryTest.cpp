// Undo and redo of the channels, and copying, pasting and swapping a channel:
// what the window shows and what the module plays both go back and forth.

#include "files/SettingsFile.h"
#include "gs/SetUpHistory.h"
#include "tests/support/FormHarness.h"
#include "tests/support/ModuleModel.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <fstream>
#include <random>

namespace {

// Drives the window through undo and redo, their shortcuts, and the channel copy, paste and swap
// items, then compares both the shown channels and a model of what the module received against
// snapshots taken before. init gives each test a fresh harness started with these defaults, which
// is why fields return to 90, 20 and -10 when undone. Picking a channel is never a step of its
// own: in every test only edits and commands are counted. VerifyModuleFollows asks the harness
// whether the module still lags what is shown.
const QByteArray kDefaultIni = "[Filter]\r\nCutoff=-10\r\n[Volume]\r\nVolume=90\r\n"
                               "[Effect]\r\nReverb=20\r\n";

// setCurrentIndex alone does not emit activated, which Qt raises only for a user's choice, so the
// signal is emitted by hand to act as a user would.
void PickChannel(TForm1 &form, int index) {
    form.ComboBox1->setCurrentIndex(index);
    emit form.ComboBox1->activated(index);
}

void PickProgram(TForm1 &form, int index) {
    form.ComboBox2->setCurrentIndex(index);
    emit form.ComboBox2->activated(index);
}

// A drag from press to release, through each position in turn.
void Drag(QSlider *bar, std::initializer_list<int> positions) {
    // Holding the slider down brackets the moves as one press-to-release gesture. Each SliderMove
    // action goes out as a user's drag would.
    bar->setSliderDown(true);
    for (int position : positions) {
        bar->setSliderPosition(position);
        bar->triggerAction(QAbstractSlider::SliderMove);
    }
    bar->setSliderDown(false);
}

} // namespace

class EditHistoryTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void itemsAreEnabledOnlyWhenThereIsSomethingToDo();
    void typedDigitsAreOneStepUntilAnotherFieldOrTheFocusMoves();
    void aDragFromPressToReleaseIsOneStep();
    void undoShowsTheChangedChannelAndTheModuleFollows();
    void eachCommandIsOneStep_data();
    void eachCommandIsOneStep();
    void ctrlZInATextFieldUndoesTheChannels();
    void ctrlCAndCtrlVCopyAChannelOutsideTextFieldsOnly();
    void pasteKeepsTheNameAndSendsTheChannelWhole();
    void swapTradesWholeChannelsAndSendsBoth();
    void randomEditsUndoToTheStartAndRedoToTheEnd_data();
    void randomEditsUndoToTheStartAndRedoToTheEnd();

  private:
    // Looks the action up by object name, so a misspelt name gives a null pointer.
    QAction *Item(const char *name) const {
        return form->findChild<QAction *>(QString::fromLatin1(name));
    }
    // Undoes until nothing is left; how many steps that took.
    int UndoAll();
    // A copy of the harness's model of the module, taken now, so it can be kept as a snapshot and
    // compared later.
    ModuleModel Module() const { return harness->PlayedModule(); }
    void VerifyModuleFollows() const {
        // An empty string means the module matches the window. Otherwise the text says where it
        // differs and becomes the failure message.
        const std::string lag = harness->ModuleLag();
        QVERIFY2(lag.empty(), lag.c_str());
    }
    QString WriteSong() const;

    // Rebuilt in init and dropped in cleanup, so no history or traffic carries over between test
    // functions.
    std::unique_ptr<FormHarness> harness;
    // Owned by harness, and valid only between init and cleanup.
    TForm1 *form = nullptr;
};

void EditHistoryTest::init() {
    harness = std::make_unique<FormHarness>();
    harness->CopyShippedData();
    harness->WriteFile(QStringLiteral("default.ini"), kDefaultIni);
    form = &harness->Start();
    // Focus, and the shortcuts, need a window that is active.
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
}

void EditHistoryTest::cleanup() {
    harness.reset();
}

int EditHistoryTest::UndoAll() {
    int steps = 0;
    // The cap of 2000 ends the loop even if Undo1 were to stay enabled.
    while (Item("Undo1")->isEnabled() && steps < 2000) {
        Item("Undo1")->trigger();
        ++steps;
    }
    return steps;
}

QString EditHistoryTest::WriteSong() const {
    ChannelBank bank = form->Channels;
    for (int channel = 0; channel < kChannelCount; ++channel)
        bank[channel].Volume = 60 + channel;
    const QString path = harness->AppDir() + QStringLiteral("song.nn");
    std::ofstream file(path.toStdString(), std::ios::binary);
    WriteSettingsFile(file, bank);
    return path;
}

void EditHistoryTest::itemsAreEnabledOnlyWhenThereIsSomethingToDo() {
    QVERIFY(!Item("Undo1")->isEnabled());
    QVERIFY(!Item("Redo1")->isEnabled());
    QVERIFY(!Item("PasteChannel1")->isEnabled());
    QVERIFY(!Item("SwapWith1")->isEnabled()); // the current channel
    QVERIFY(Item("SwapWith2")->isEnabled());

    // Typing 70 into field 14 makes one step, so a single undo empties the history and a single
    // redo brings 70 back.
    harness->Type(harness->Edit(14), QStringLiteral("70"));
    QVERIFY(Item("Undo1")->isEnabled());
    Item("Undo1")->trigger();
    QVERIFY(!Item("Undo1")->isEnabled());
    QVERIFY(Item("Redo1")->isEnabled());
    Item("Redo1")->trigger();
    QVERIFY(!Item("Redo1")->isEnabled());
    QCOMPARE(harness->Edit(14)->text(), QStringLiteral("70"));
}

void EditHistoryTest::typedDigitsAreOneStepUntilAnotherFieldOrTheFocusMoves() {
    QLineEdit *volume = harness->Edit(14);
    QLineEdit *reverb = harness->Edit(16);
    volume->setFocus();
    // Typing 123 and then 12 into the same focused field merges into one step. Typing into reverb,
    // moving focus back to volume and typing in the name each start a new step. That gives four
    // steps, undone in reverse: name back to 0A, volume to 12, reverb to 20 with its bar, then
    // volume to 90.
    harness->Type(volume, QStringLiteral("123"));
    harness->Type(volume, QStringLiteral("12")); // the same field, still focused
    reverb->setFocus();
    harness->Type(reverb, QStringLiteral("33"));
    volume->setFocus();
    harness->Type(volume, QStringLiteral("64"));
    form->Edit18->setFocus();
    QTest::keyClicks(form->Edit18, QStringLiteral("ab"));

    Item("Undo1")->trigger();
    QCOMPARE(form->Edit18->text(), QStringLiteral("0A"));
    Item("Undo1")->trigger();
    QCOMPARE(volume->text(), QStringLiteral("12"));
    Item("Undo1")->trigger();
    QCOMPARE(reverb->text(), QStringLiteral("20"));
    QCOMPARE(harness->Bar(16)->value(), 20);
    Item("Undo1")->trigger();
    QCOMPARE(volume->text(), QStringLiteral("90"));
    QVERIFY(!Item("Undo1")->isEnabled());
}

void EditHistoryTest::aDragFromPressToReleaseIsOneStep() {
    QSlider *bar = harness->Bar(4);
    // The first drag passes through four positions but ends at 8, and the second ends at 20. So
    // the first undo lands on 8, and the second lands on the default -10.
    Drag(bar, {-9, -5, 0, 8});
    Drag(bar, {10, 20});
    Item("Undo1")->trigger();
    QCOMPARE(harness->Edit(4)->text(), QStringLiteral("8"));
    QCOMPARE(bar->value(), 8);
    Item("Undo1")->trigger();
    QCOMPARE(harness->Edit(4)->text(), QStringLiteral("-10"));
    QVERIFY(!Item("Undo1")->isEnabled());
}

void EditHistoryTest::undoShowsTheChangedChannelAndTheModuleFollows() {
    harness->Type(harness->Edit(16), QStringLiteral("30"));
    PickChannel(*form, 5);
    harness->Type(harness->Edit(1), QStringLiteral("7"));
    PickChannel(*form, 9);
    // Only the traffic sent from here on is checked below.
    const qsizetype earlier = harness->Sent().size();

    Item("Undo1")->trigger();
    // The undo shows the channel whose edit it reverts, channel index 5, even though channel index
    // 9 was on show.
    QCOMPARE(form->CurrentChannel, 5);
    QCOMPARE(form->ComboBox1->currentIndex(), 5);
    QCOMPARE(harness->Edit(1)->text(), QStringLiteral("0"));
    // The restored channel goes out whole, on its own channel.
    const QStringList sent = harness->Sent().mid(earlier);
    // Checked first so that mid with size minus 31 cannot start before the list.
    QVERIFY(sent.size() >= 31);
    // B5 is a control change on channel index 5. The last 31 messages are therefore that channel's
    // full set, sent on its own channel.
    QCOMPARE(sent.mid(sent.size() - 31, 3), (QStringList{"B5 63 01", "B5 62 08", "B5 06 40"}));

    Item("Undo1")->trigger();
    // Picking channel 9 made no step, so the second undo goes straight to the reverb edit on
    // channel 0.
    QCOMPARE(form->CurrentChannel, 0);
    QCOMPARE(harness->Edit(16)->text(), QStringLiteral("20"));
    // Redone, the step on channel 6 shows channel 6 again.
    Item("Redo1")->trigger();
    Item("Redo1")->trigger();
    QCOMPARE(form->CurrentChannel, 5);
    QCOMPARE(form->Channels[0].Reverb, 30);
    QCOMPARE(harness->Edit(1)->text(), QStringLiteral("7"));
    VerifyModuleFollows();
}

void EditHistoryTest::eachCommandIsOneStep_data() {
    QTest::addColumn<QString>("command");
    for (const char *command : {"New1", "Open1", "K2", "template", "program", "paste", "swap"})
        QTest::newRow(command) << command;
}

void EditHistoryTest::eachCommandIsOneStep() {
    QFETCH(QString, command);
    // Something for each command to change, on two channels.
    harness->Type(harness->Edit(7), QStringLiteral("-20"));
    PickChannel(*form, 3);
    QTest::keyClicks(form->Edit18, QStringLiteral("Lead"));
    harness->Type(harness->Edit(15), QStringLiteral("50"));
    const ChannelBank before = form->ShownSetUp();
    const ModuleModel moduleBefore = Module();

    if (command == "template") {
        form->findChildren<QAction *>(QStringLiteral("TemplateItem")).first()->trigger();
    } else if (command == "program") {
        PickProgram(*form, 40);
    } else if (command == "paste") {
        PickChannel(*form, 0);
        Item("CopyChannel1")->trigger();
        PickChannel(*form, 3);
        Item("PasteChannel1")->trigger();
    } else if (command == "swap") {
        Item("SwapWith1")->trigger();
    } else {
        // The file name is queued before the command runs, so the open dialog takes it.
        if (command == "Open1")
            harness->AnswerDialog(WriteSong());
        harness->Trigger(command.toLatin1().constData());
    }
    QVERIFY(harness->errors.isEmpty());
    QVERIFY(harness->messages.isEmpty());
    const ChannelBank after = form->ShownSetUp();
    // Without a real change, the undo and redo checks below would pass without proving anything.
    QVERIFY(!ChannelDifferences(after, before).isEmpty());
    const ModuleModel moduleAfter = Module();

    Item("Undo1")->trigger();
    QVERIFY2(ChannelDifferences(form->ShownSetUp(), before).isEmpty(),
             qPrintable(ChannelDifferences(form->ShownSetUp(), before)));
    QVERIFY2(Module() == moduleBefore, Module().Difference(moduleBefore).c_str());
    Item("Redo1")->trigger();
    QVERIFY2(ChannelDifferences(form->ShownSetUp(), after).isEmpty(),
             qPrintable(ChannelDifferences(form->ShownSetUp(), after)));
    QVERIFY2(Module() == moduleAfter, Module().Difference(moduleAfter).c_str());
    // The command and the three edits before it, each a step of its own.
    QCOMPARE(UndoAll(), 4);
}

void EditHistoryTest::ctrlZInATextFieldUndoesTheChannels() {
    QLineEdit *chorus = harness->Edit(17);
    chorus->setFocus();
    harness->Type(chorus, QStringLiteral("25"));
    // Field 1 was typed into without moving focus, yet it is another field, so it becomes its own
    // step. The first Ctrl+Z reverts only that step and leaves the chorus at 25.
    harness->Type(harness->Edit(1), QStringLiteral("5")); // another field, no focus change
    QTest::keyClick(chorus, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(harness->Edit(1)->text(), QStringLiteral("0"));
    QCOMPARE(chorus->text(), QStringLiteral("25"));
    QTest::keyClick(chorus, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(chorus->text(), QStringLiteral("0"));
    // Ctrl+Y and Ctrl+Shift+Z both redo through the window's history, not through the line edit's
    // own undo.
    QTest::keyClick(chorus, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(chorus->text(), QStringLiteral("25"));
    QTest::keyClick(chorus, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(harness->Edit(1)->text(), QStringLiteral("5"));
}

void EditHistoryTest::ctrlCAndCtrlVCopyAChannelOutsideTextFieldsOnly() {
    harness->Type(harness->Edit(14), QStringLiteral("77"));
    harness->Edit(14)->setFocus();
    QTest::keyClick(harness->Edit(14), Qt::Key_C, Qt::ControlModifier);
    // With focus in a text field, Ctrl+C copies the text, so there is still no channel to paste.
    QVERIFY(!Item("PasteChannel1")->isEnabled()); // the text was copied, not the channel

    form->ComboBox1->setFocus();
    QTest::keyClick(form->ComboBox1, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(Item("PasteChannel1")->isEnabled());
    PickChannel(*form, 2);
    QTest::keyClick(form->ComboBox1, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(harness->Edit(14)->text(), QStringLiteral("77"));
    QCOMPARE(form->ShownSetUp()[2].Volume, 77);
}

void EditHistoryTest::pasteKeepsTheNameAndSendsTheChannelWhole() {
    harness->Type(harness->Edit(3), QStringLiteral("-4"));
    Item("CopyChannel1")->trigger();
    // The name is set in the data directly, so the paste must keep channel 6's own name, not take
    // channel 0's.
    SetTrackName(form->Channels[6], "Pad");
    PickChannel(*form, 6);
    const qsizetype earlier = harness->Sent().size();
    Item("PasteChannel1")->trigger();

    const TChannelData pasted = form->ShownSetUp()[6];
    QCOMPARE(pasted.VibDelay, -4);
    QCOMPARE(pasted.Cutoff, -10);
    QCOMPARE(TrackNameOf(pasted), std::string("Pad"));
    QCOMPARE(form->Edit18->text(), QStringLiteral("Pad"));
    const QStringList sent = harness->Sent().mid(earlier);
    QCOMPARE(sent.mid(sent.size() - 31, 3), (QStringList{"B6 63 01", "B6 62 08", "B6 06 40"}));
    // C6 00 is a program change on channel index 6 and comes last. Channel 0's program was never
    // changed, so it is 0.
    QCOMPARE(sent.last(), QStringLiteral("C6 00"));
    VerifyModuleFollows();
}

void EditHistoryTest::swapTradesWholeChannelsAndSendsBoth() {
    PickChannel(*form, 11);
    QTest::keyClicks(form->Edit18, QStringLiteral("Strings"));
    PickProgram(*form, 48);
    PickChannel(*form, 0);
    harness->Type(harness->Edit(16), QStringLiteral("100"));
    const qsizetype earlier = harness->Sent().size();
    // SwapWith12 names the twelfth channel, index 11. The current channel stays 0 and now shows
    // what channel 11 had.
    Item("SwapWith12")->trigger();

    const ChannelBank shown = form->ShownSetUp();
    QCOMPARE(form->CurrentChannel, 0);
    QCOMPARE(TrackNameOf(shown[0]), std::string("Strings"));
    QCOMPARE(shown[0].Program, 48);
    QCOMPARE(shown[0].Reverb, 20);
    QCOMPARE(TrackNameOf(shown[11]), std::string("0A"));
    QCOMPARE(shown[11].Reverb, 100);
    // Both channels whole, the one shown first.
    const QStringList sent = harness->Sent().mid(earlier);
    // Two full sets of 31 messages each. The shown channel's set starts 62 from the end, and
    // channel 11's set starts 31 from the end.
    QVERIFY(sent.size() >= 62);
    QCOMPARE(sent.at(sent.size() - 62), QStringLiteral("B0 63 01"));
    QCOMPARE(sent.at(sent.size() - 31), QStringLiteral("BB 63 01"));
    QCOMPARE(sent.last(), QStringLiteral("CB 00"));
    // The current channel is still 0, so swapping it with itself stays disabled.
    QVERIFY(!Item("SwapWith1")->isEnabled());
    VerifyModuleFollows();

    Item("Undo1")->trigger();
    // One undo reverts the whole swap: channel 0 gets its name back and channel 11 its program 48.
    QCOMPARE(form->Edit18->text(), QStringLiteral("0A"));
    QCOMPARE(form->ShownSetUp()[11].Program, 48);
    VerifyModuleFollows();
}

void EditHistoryTest::randomEditsUndoToTheStartAndRedoToTheEnd_data() {
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed : {1u, 2u, 3u, 42u, 2024u, 65535u})
        QTest::newRow(qPrintable(QString::number(seed))) << seed;
}

void EditHistoryTest::randomEditsUndoToTheStartAndRedoToTheEnd() {
    QFETCH(unsigned, seed);
    std::mt19937 random(seed);
    // uniform_int_distribution includes both bounds, so pick(1, kChannelCount) reaches every
    // SwapWith item.
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::vector<const ControlPair *> pairs;
    // Only parameters the window shows as a field and bar pair can be edited here.
    for (const PartParameter &row : kPartParameters)
        if (const ControlPair *pair = form->PairOf(row))
            pairs.push_back(pair);
    const QList<QAction *> templates =
        form->findChildren<QAction *>(QStringLiteral("TemplateItem"));
    QVERIFY(!templates.isEmpty());

    const ChannelBank start = form->ShownSetUp();
    const ModuleModel moduleAtStart = Module();
    constexpr int kEdits = 40;
    for (int edit = 0; edit < kEdits; ++edit) {
        const ControlPair &pair = *pairs[pick(0, static_cast<int>(pairs.size()) - 1)];
        const PartParameter &row = *pair.parameter;
        switch (pick(0, 7)) {
        case 0:
            if (pick(0, 1))
                pair.edit->setFocus();
            harness->Type(pair.edit, QString::number(pick(row.minimum, row.maximum)));
            break;
        case 1: {
            const int from = pair.bar->value();
            // The drag starts from the bar's current value, as a real press would, then moves to
            // two random values.
            Drag(pair.bar, {from, pick(row.minimum, row.maximum), pick(row.minimum, row.maximum)});
            break;
        }
        case 2:
            PickProgram(*form, pick(0, form->ComboBox2->count() - 1));
            break;
        case 3:
            PickChannel(*form, pick(0, kChannelCount - 1));
            break;
        case 4:
            harness->Trigger("K2");
            break;
        case 5:
            templates[pick(0, static_cast<int>(templates.size()) - 1)]->trigger();
            break;
        case 6:
            // Pasting before any copy hits a disabled item, and triggering a disabled QAction does
            // nothing.
            Item(pick(0, 1) ? "CopyChannel1" : "PasteChannel1")->trigger();
            break;
        case 7:
            Item(qPrintable(QStringLiteral("SwapWith%1").arg(pick(1, kChannelCount))))->trigger();
            break;
        }
    }
    QVERIFY(harness->errors.isEmpty());
    const ChannelBank end = form->ShownSetUp();
    const ModuleModel moduleAtEnd = Module();
    {
        // After random traffic, the module must match a module that received the end set-up whole.
        const ModuleModel expected = ModuleAfterSetUp(end);
        QVERIFY2(moduleAtEnd == expected, moduleAtEnd.Difference(expected).c_str());
    }

    // Each random edit makes at most one step, and picks, copies and disabled items make none. So
    // 40 undos always reach the start, and any extra triggers on a disabled Undo1 do nothing.
    for (int undo = 0; undo < kEdits; ++undo)
        Item("Undo1")->trigger();
    QVERIFY2(ChannelDifferences(form->ShownSetUp(), start).isEmpty(),
             qPrintable(ChannelDifferences(form->ShownSetUp(), start)));
    QVERIFY2(Module() == moduleAtStart, Module().Difference(moduleAtStart).c_str());

    for (int redo = 0; redo < kEdits; ++redo)
        Item("Redo1")->trigger();
    QVERIFY2(ChannelDifferences(form->ShownSetUp(), end).isEmpty(),
             qPrintable(ChannelDifferences(form->ShownSetUp(), end)));
    QVERIFY2(Module() == moduleAtEnd, Module().Difference(moduleAtEnd).c_str());
}

QTEST_MAIN(EditHistoryTest)
#include "EditHistoryTest.moc"
