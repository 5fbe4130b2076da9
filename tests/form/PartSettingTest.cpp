// The part settings' controls in the window: what they send, pan's RND, the
// module kept in step through undo and swap, and what saving says about a
// settings file that cannot keep them.

#include "files/SaveAs.h"
#include "files/SettingsFile.h"
#include "gs/SetUpHistory.h"
#include "tests/support/FormHarness.h"
#include "tests/support/ModuleModel.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

namespace {
constexpr int kPanEdit = 19;
constexpr int kRhythmChoice = 3;
constexpr int kKeyShiftEdit = 23;

void PickChannel(TForm1 &form, int index) {
    form.ComboBox1->setCurrentIndex(index);
    emit form.ComboBox1->activated(index);
}
} // namespace

class PartSettingTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void controlSendsItsRow_data();
    void controlSendsItsRow();
    void panAtZeroShowsRnd();
    void moduleFollowsUndoAndSwapOfAPartSetting();
    void savingASettingsFileAsksFirst_data();
    void savingASettingsFileAsksFirst();
    void fullSetUpSavesAndOpensEverything();
    void rhythmPartFollowsEachChannelsReset();
    void rhythmPartIsKeptLikeEveryPartSetting();

  private:
    void ExpectModuleAsShown();
    std::unique_ptr<FormHarness> harness;
    TForm1 *form = nullptr;
};

void PartSettingTest::init() {
    harness = std::make_unique<FormHarness>();
    harness->CopyShippedData();
    // The start's traffic is kept: the module model plays it from the reset.
    form = &harness->Start();
}

void PartSettingTest::cleanup() {
    harness.reset();
}

void PartSettingTest::ExpectModuleAsShown() {
    QVERIFY(harness->errors.isEmpty());
    ModuleModel module;
    module.Play(harness->platform.Events());
    const ModuleModel expected = ModuleAfterSetUp(form->ShownSetUp());
    QVERIFY2(module == expected, module.Difference(expected).c_str());
}

void PartSettingTest::controlSendsItsRow_data() {
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("pan") << 19 << "30" << QStringList{"B0 0A 1E"};
    QTest::newRow("bend range")
        << 20 << "7" << QStringList{"B0 65 00", "B0 64 00", "B0 06 07", "B0 65 7F", "B0 64 7F"};
    QTest::newRow("coarse tune")
        << 21 << "-2" << QStringList{"B0 65 00", "B0 64 02", "B0 06 3E", "B0 65 7F", "B0 64 7F"};
    QTest::newRow("fine tune") << 22 << "-50"
                               << QStringList{"B0 65 00", "B0 64 01", "B0 06 20", "B0 26 00",
                                              "B0 65 7F", "B0 64 7F"};
    QTest::newRow("key shift") << 23 << "3" << QStringList{"F0 41 10 42 12 40 11 16 43 56 F7"};
    QTest::newRow("velocity depth")
        << 24 << "80" << QStringList{"F0 41 10 42 12 40 11 1A 50 45 F7"};
    QTest::newRow("velocity offset")
        << 25 << "70" << QStringList{"F0 41 10 42 12 40 11 1B 46 4E F7"};
}

void PartSettingTest::controlSendsItsRow() {
    QFETCH(int, edit);
    QFETCH(QString, typed);
    QFETCH(QStringList, sent);
    harness->Type(harness->Edit(edit), typed);
    // Typing sends each number on the way ("-" and the first digit too); the
    // last message is the whole value.
    const QStringList all = harness->Sent();
    QVERIFY(all.size() >= sent.size());
    QCOMPARE(all.mid(all.size() - sent.size()), sent);
    QCOMPARE(harness->Bar(edit)->value(), typed.toInt());
    const TChannelData shown = form->ShownSetUp()[0];
    QCOMPARE(shown.*harness->RowOf(harness->Edit(edit))->field, typed.toInt());
}

void PartSettingTest::panAtZeroShowsRnd() {
    QCOMPARE(harness->Edit(kPanEdit)->text(), QStringLiteral("64"));
    QSlider *bar = harness->Bar(kPanEdit);
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Home);
    QCOMPARE(harness->Edit(kPanEdit)->text(), QStringLiteral("RND"));
    QCOMPARE(form->ShownSetUp()[0].Pan, 0);
    QCOMPARE(harness->Sent().last(), QStringLiteral("B0 0A 00"));

    // Typed, "RND" is pan 0 too, and its first letters wait for the rest.
    harness->Type(harness->Edit(kPanEdit), QStringLiteral("90"));
    harness->ClearTraffic();
    harness->Type(harness->Edit(kPanEdit), QStringLiteral("rnd"));
    QVERIFY(harness->errors.isEmpty());
    QCOMPARE(harness->Sent(), QStringList{"B0 0A 00"});
    QCOMPARE(form->ShownSetUp()[0].Pan, 0);

    // Shown again from the record after a trip to another channel.
    PickChannel(*form, 1);
    QCOMPARE(harness->Edit(kPanEdit)->text(), QStringLiteral("64"));
    PickChannel(*form, 0);
    QCOMPARE(harness->Edit(kPanEdit)->text(), QStringLiteral("RND"));
}

void PartSettingTest::moduleFollowsUndoAndSwapOfAPartSetting() {
    harness->Type(harness->Edit(kPanEdit), QStringLiteral("30"));
    harness->Type(harness->Edit(kKeyShiftEdit), QStringLiteral("-5"));
    // Channel 2 takes them over; channel 1, shown, is back at the defaults.
    harness->Trigger("SwapWith2");
    QCOMPARE(form->Channels[1].Pan, 30);
    QCOMPARE(form->ShownSetUp()[0].Pan, 64);
    ExpectModuleAsShown();
    // Undone, channel 2 returns to the defaults the module must hear again.
    harness->Trigger("Undo1");
    QCOMPARE(form->Channels[1].Pan, 64);
    QCOMPARE(form->ShownSetUp()[0].KeyShift, -5);
    ExpectModuleAsShown();
    // Copy and paste carry them as well.
    harness->Trigger("CopyChannel1");
    PickChannel(*form, 5);
    harness->Trigger("PasteChannel1");
    QCOMPARE(form->ShownSetUp()[5].KeyShift, -5);
    QCOMPARE(harness->Edit(kKeyShiftEdit)->text(), QStringLiteral("-5"));
    ExpectModuleAsShown();
}

void PartSettingTest::savingASettingsFileAsksFirst_data() {
    QTest::addColumn<bool>("write");
    QTest::newRow("write anyway") << true;
    QTest::newRow("cancel") << false;
}

void PartSettingTest::savingASettingsFileAsksFirst() {
    QFETCH(bool, write);
    const QString path = harness->AppDir() + QStringLiteral("set.nn");
    // At the defaults a settings file is written without a question.
    harness->AnswerDialog(path, 3);
    harness->Trigger("SaveAs1");
    QVERIFY(harness->writeQuestions.isEmpty());
    QVERIFY(QFile::remove(path));

    harness->Type(harness->Edit(kPanEdit), QStringLiteral("20"));
    harness->writeAnswers.push_back(write);
    harness->AnswerDialog(path, 3);
    harness->Trigger("SaveAs1");
    QCOMPARE(harness->writeQuestions.size(), 1);
    QVERIFY(harness->writeQuestions.first().contains(QStringLiteral("ﾁｬﾈﾙ1: ﾊﾟﾝ")));
    QCOMPARE(QFile::exists(path), write);
    if (write) {
        QCOMPARE(QFile(path).size(), qint64(kSettingsFileSize));
        // Save asks again: the file still cannot keep the pan.
        harness->Trigger("Save1");
        QCOMPARE(harness->writeQuestions.size(), 2);
    }
    QVERIFY(harness->messages.isEmpty());
}

void PartSettingTest::fullSetUpSavesAndOpensEverything() {
    harness->Type(harness->Edit(kKeyShiftEdit), QStringLiteral("7"));
    PickChannel(*form, 9);
    harness->Type(harness->Edit(kPanEdit), QStringLiteral("RND"));
    const ChannelBank saved = form->ShownSetUp();
    const QString path = harness->AppDir() + QStringLiteral("set");
    harness->AnswerDialog(path, 4);
    harness->Trigger("SaveAs1");
    QVERIFY(harness->writeQuestions.isEmpty());
    QVERIFY(form->windowTitle().startsWith(QStringLiteral("set.nnx - ")));

    harness->Trigger("New1");
    QCOMPARE(form->ShownSetUp()[9].Pan, 64);
    harness->ClearTraffic();
    harness->AnswerDialog(path + QStringLiteral(".nnx"));
    harness->Trigger("Open1");
    QVERIFY(harness->messages.isEmpty());
    for (int channel = 0; channel < kChannelCount; ++channel)
        QVERIFY(SameSettings(form->ShownSetUp()[channel], saved[channel]));
    QCOMPARE(harness->Edit(kKeyShiftEdit)->text(), QStringLiteral("7"));
    ExpectModuleAsShown();
    // Saved again, it stays a full set-up.
    harness->Trigger("Save1");
    QVERIFY(harness->writeQuestions.isEmpty());
    QCOMPARE(ReadSettingsFile((path + QStringLiteral(".nnx")).toStdString()).channels[9].Pan, 0);
}

// Channel 10 starts at drum map 1 and the others at normal, whatever
// "default.ini" copies from channel 1 to all of them, and whichever channel
// makes it.
void PartSettingTest::rhythmPartFollowsEachChannelsReset() {
    const auto expectResets = [&](const char *when) {
        const ChannelBank shown = form->ShownSetUp();
        for (int channel = 0; channel < kChannelCount; ++channel)
            QVERIFY2(shown[channel].RhythmPart ==
                         (channel == kDrumChannel ? kRhythmDrumMap1 : kRhythmNormal),
                     when);
    };
    expectResets("at the start");
    PickChannel(*form, kDrumChannel);
    harness->Trigger("KD1");
    harness->Trigger("New1");
    expectResets("after New with channel 10 as the default");
    ExpectModuleAsShown();
    // Channel 1 at drum map 2 as the default: every channel plays drums.
    auto *rhythm = form->findChild<QComboBox *>(QStringLiteral("ComboBox%1").arg(kRhythmChoice));
    rhythm->setCurrentIndex(kRhythmDrumMap2);
    emit rhythm->activated(kRhythmDrumMap2);
    harness->Trigger("KD1");
    harness->Trigger("New1");
    for (const TChannelData &record : form->ShownSetUp())
        QCOMPARE(record.RhythmPart, kRhythmDrumMap2);
    ExpectModuleAsShown();
}

void PartSettingTest::rhythmPartIsKeptLikeEveryPartSetting() {
    auto *rhythm = form->findChild<QComboBox *>(QStringLiteral("ComboBox%1").arg(kRhythmChoice));
    QVERIFY(rhythm);
    QCOMPARE(rhythm->count(), 3);
    QCOMPARE(rhythm->itemText(1), QStringLiteral("ﾄﾞﾗﾑ1"));
    PickChannel(*form, kDrumChannel);
    rhythm->setCurrentIndex(kRhythmNormal);
    emit rhythm->activated(kRhythmNormal);
    ExpectModuleAsShown();
    harness->Trigger("Undo1");
    QCOMPARE(rhythm->currentIndex(), kRhythmDrumMap1);
    ExpectModuleAsShown();
    harness->Trigger("Redo1");
    QCOMPARE(form->ShownSetUp()[kDrumChannel].RhythmPart, kRhythmNormal);

    const QString path = harness->AppDir() + QStringLiteral("set.nn");
    harness->writeAnswers.push_back(false);
    harness->AnswerDialog(path, 3);
    harness->Trigger("SaveAs1");
    QCOMPARE(harness->writeQuestions.size(), 1);
    QVERIFY(harness->writeQuestions.first().contains(QStringLiteral("ﾁｬﾈﾙ10: ﾘｽﾞﾑﾊﾟｰﾄ")));
}

QTEST_MAIN(PartSettingTest)
#include "PartSettingTest.moc"
