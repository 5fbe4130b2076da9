// The settings file the window holds: its name and unsaved changes in the
// title, the question before they are dropped, Save, and what a load then
// save keeps.

#include "files/SaveAs.h"
#include "files/SettingsFile.h"
#include "tests/support/FormHarness.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <random>

namespace {

// A file that cannot be opened reads as an empty array. A missing file then compares unequal to
// any written one.
QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// setCurrentIndex alone does not emit activated, so the signal is emitted by hand to run the
// form's handler as a user's pick would.
void PickChannel(TForm1 &form, int index) {
    form.ComboBox1->setCurrentIndex(index);
    emit form.ComboBox1->activated(index);
}

} // namespace

class UnsavedChangesTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void titleNamesTheFileAndMarksUnsavedChanges();
    void questionBeforeDroppingChanges_data();
    void questionBeforeDroppingChanges();
    void savingFromTheQuestionThatFailsOrIsCancelledKeepsEverything();
    void saveWritesTheHeldFileOrAsksForOne();
    void templateAsksOnlyWhenItsChannelIsEdited();
    void typedNameOutlivesCommandsThatReplaceValues_data();
    void typedNameOutlivesCommandsThatReplaceValues();
    void loadThenSaveKeepsEveryByte();

  private:
    // The name is appended to AppDir with no separator added.
    QString Path(const char *name) const { return harness->AppDir() + QString::fromLatin1(name); }
    // Saves the set as a settings file through Save As.
    void SaveAsSettings(const char *name) {
        // The dialog's answer is queued before Save As runs, since the harness answers the dialog
        // when Save As opens it. The second argument chooses the file type: 3 here, 1 and 2 for
        // the exports below.
        harness->AnswerDialog(Path(name), 3);
        harness->Trigger("SaveAs1");
    }

    std::unique_ptr<FormHarness> harness;
    TForm1 *form = nullptr;
};

void UnsavedChangesTest::init() {
    harness = std::make_unique<FormHarness>();
    harness->CopyShippedData();
    // The shipped templates are replaced by a single one setting Volume to 80, so the T1 menu
    // holds one known item, quiet.
    QDir(harness->AppDir() + QStringLiteral("data/template")).removeRecursively();
    harness->WriteFile(QStringLiteral("data/template/quiet.ini"), "[Volume]\nVolume=80\n");
    form = &harness->Start();
    harness->ClearTraffic();
}

void UnsavedChangesTest::cleanup() { harness.reset(); }

void UnsavedChangesTest::titleNamesTheFileAndMarksUnsavedChanges() {
    QCOMPARE(form->windowTitle(), QStringLiteral("Sonvara"));
    // The mark follows a comparison with the saved values, not a count of edits: typing the saved
    // value back clears it.
    harness->Type(harness->Edit(1), QStringLiteral("9"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Sonvara*"));
    // Back to the value saved: nothing is unsaved any more.
    harness->Type(harness->Edit(1), QStringLiteral("0"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Sonvara"));

    SaveAsSettings("song.nn");
    QCOMPARE(form->windowTitle(), QStringLiteral("song.nn - Sonvara"));
    // The track name has no handler, but typing it counts.
    form->Edit18->selectAll();
    QTest::keyClicks(form->Edit18, QStringLiteral("Bass"));
    QCOMPARE(form->windowTitle(), QStringLiteral("song.nn* - Sonvara"));
    // An export is no settings file: the changes stay unsaved.
    harness->AnswerDialog(Path("song.mml"), 1);
    harness->Trigger("SaveAs1");
    QCOMPARE(form->windowTitle(), QStringLiteral("song.nn* - Sonvara"));

    // New asks the question once and then leaves the window with no file. Opening the saved file
    // afterwards asks nothing, because nothing was unsaved.
    harness->Trigger("New1");
    QCOMPARE(harness->saveQuestions, QStringList{QStringLiteral("変更を保存しますか?")});
    QCOMPARE(form->windowTitle(), QStringLiteral("Sonvara"));
    harness->AnswerDialog(Path("song.nn"));
    harness->Trigger("Open1");
    QCOMPARE(form->windowTitle(), QStringLiteral("song.nn - Sonvara"));
    QCOMPARE(harness->saveQuestions.size(), 1); // nothing was unsaved
}

void UnsavedChangesTest::questionBeforeDroppingChanges_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("answer");
    // Each of the four commands is paired with each of the three answers, giving twelve rows.
    for (const char *command : {"Exit1", "close", "New1", "Open1"}) {
        QTest::addRow("%s, save", command) << command << int(SaveAnswer::Save);
        QTest::addRow("%s, don't save", command) << command << int(SaveAnswer::Discard);
        QTest::addRow("%s, cancel", command) << command << int(SaveAnswer::Cancel);
    }
}

void UnsavedChangesTest::questionBeforeDroppingChanges() {
    QFETCH(QString, command);
    QFETCH(int, answer);
    // The window is shown so that isVisible() can tell whether Exit or close really closed it.
    form->show();
    SaveAsSettings("song.nn");
    const QByteArray before = ReadAll(Path("song.nn"));
    PickChannel(*form, 2);
    harness->Type(harness->Edit(1), QStringLiteral("9"));
    // The shown set-up is captured before the command. It holds the typed, unstored vibrato rate
    // of channel 2.
    const ChannelBank shown = form->ShownSetUp();
    harness->ClearTraffic();

    harness->saveAnswers.push_back(static_cast<SaveAnswer>(answer));
    // This dialog answer is only used by Open, and only once Open gets past the question.
    harness->AnswerDialog(Path("song.nn")); // Open's own dialog
    if (command == QStringLiteral("close"))
        form->close();
    else
        harness->Trigger(command.toLatin1().constData());

    QCOMPARE(harness->saveQuestions.size(), 1);
    QVERIFY(harness->errors.isEmpty());
    // Cancel must leave everything as it was: nothing sent, channel and typed text kept, the value
    // still not stored, the file untouched and the title still marked.
    if (static_cast<SaveAnswer>(answer) == SaveAnswer::Cancel) {
        QVERIFY(form->isVisible());
        QVERIFY(harness->Sent().isEmpty());
        QVERIFY(harness->platform.Events().empty());
        QCOMPARE(form->CurrentChannel, 2);
        QCOMPARE(harness->Edit(1)->text(), QStringLiteral("9"));
        QCOMPARE(form->Channels[2].VibRate, 0); // shown, still not stored
        QCOMPARE(RecordToBytes(form->ShownSetUp()[2]), RecordToBytes(shown[2]));
        QCOMPARE(ReadAll(Path("song.nn")), before);
        QCOMPARE(form->windowTitle(), QStringLiteral("song.nn* - Sonvara"));
        return;
    }
    const QByteArray after = ReadAll(Path("song.nn"));
    if (static_cast<SaveAnswer>(answer) == SaveAnswer::Save) {
        // Save from the question writes what is shown, typed values included, byte for byte as
        // SaveAsBytes makes a settings file.
        QCOMPARE(after, QByteArray::fromStdString(SaveAsBytes(SaveAsKind::Settings, shown)));
    } else {
        QCOMPARE(after, before);
    }
    // Exit and close end with the window hidden. New and Open keep it open and go back to channel
    // 0.
    const bool closes = command == QStringLiteral("Exit1") || command == QStringLiteral("close");
    QCOMPARE(form->isVisible(), !closes);
    if (!closes)
        QCOMPARE(form->CurrentChannel, 0);
}

void UnsavedChangesTest::savingFromTheQuestionThatFailsOrIsCancelledKeepsEverything() {
    form->show();
    harness->Type(harness->Edit(1), QStringLiteral("9"));
    // No file yet: Save asks for one. Cancelling that cancels the command.
    harness->saveAnswers = {SaveAnswer::Save, SaveAnswer::Save, SaveAnswer::Save};
    // An empty path answers the file dialog as cancelled.
    harness->AnswerDialog(QString());
    harness->Trigger("Exit1");
    QVERIFY(form->isVisible());
    // A save that fails says so and cancels too.
    harness->AnswerDialog(Path("missing/song.nn"), 3);
    harness->Trigger("New1");
    QCOMPARE(harness->messages, QStringList{QStringLiteral("セーブできません")});
    QCOMPARE(harness->Edit(1)->text(), QStringLiteral("9"));
    // Exported, the set is still unsaved: the command waits for a settings file.
    harness->AnswerDialog(Path("song.mid"), 2);
    harness->Trigger("New1");
    QVERIFY(QFile::exists(Path("song.mid")));
    QCOMPARE(harness->Edit(1)->text(), QStringLiteral("9"));
    QCOMPARE(harness->saveQuestions.size(), 3);
}

void UnsavedChangesTest::saveWritesTheHeldFileOrAsksForOne() {
    harness->Type(harness->Edit(1), QStringLiteral("9"));
    // The name is given without an extension. The title then shows song.nn, so Save adds the
    // settings extension.
    harness->AnswerDialog(Path("song"), 3);
    harness->Trigger("Save1");
    QCOMPARE(harness->dialogsShown.size(), std::size_t{1});
    QCOMPARE(form->windowTitle(), QStringLiteral("song.nn - Sonvara"));

    harness->Type(harness->Edit(1), QStringLiteral("-7"));
    harness->Trigger("Save1");
    QCOMPARE(harness->dialogsShown.size(), std::size_t{1}); // no dialog: the file is known
    // Save rewrites the known file without a dialog. Reading it back finds the typed -7 as channel
    // 0's vibrato rate.
    QCOMPARE(ReadSettingsFile(QFile::encodeName(Path("song.nn")).toStdString()).channels[0].VibRate,
             -7);
    QCOMPARE(form->windowTitle(), QStringLiteral("song.nn - Sonvara"));

    // A file that can no longer be written keeps the set unsaved.
    harness->Type(harness->Edit(1), QStringLiteral("5"));
    // Replacing the file with a directory of the same name makes writing fail. The message is
    // shown and the title keeps its mark.
    QVERIFY(QFile::remove(Path("song.nn")));
    QVERIFY(QDir(harness->AppDir()).mkdir(QStringLiteral("song.nn")));
    harness->Trigger("Save1");
    QCOMPARE(harness->messages, QStringList{QStringLiteral("セーブできません")});
    QCOMPARE(form->windowTitle(), QStringLiteral("song.nn* - Sonvara"));

    const std::pair<const char *, const char *> shortcuts[] = {
        {"New1", "Ctrl+N"}, {"Open1", "Ctrl+O"}, {"Save1", "Ctrl+S"},
        {"SaveAs1", "Ctrl+Shift+S"}, {"Exit1", "Ctrl+Q"}};
    for (const auto &[name, keys] : shortcuts)
        QCOMPARE(form->findChild<QAction *>(QString::fromLatin1(name))->shortcut(),
                 QKeySequence(QString::fromLatin1(keys)));
    QCOMPARE(form->findChild<QAction *>(QStringLiteral("Save1"))->text(), QStringLiteral("上書き保存(&S)"));
}

void UnsavedChangesTest::templateAsksOnlyWhenItsChannelIsEdited() {
    // Only edits to the channel the template replaces call for the question. An edit elsewhere
    // lets it apply at once.
    QAction *quiet = ItemCaptioned(form->T1, QStringLiteral("quiet"));
    // An edit on another channel is not what the template replaces.
    harness->Type(harness->Edit(1), QStringLiteral("9"));
    PickChannel(*form, 4);
    quiet->trigger();
    QVERIFY(harness->saveQuestions.isEmpty());
    QCOMPARE(form->Channels[4].Volume, 80);

    PickChannel(*form, 5);
    harness->Type(harness->Edit(1), QStringLiteral("9"));
    harness->ClearTraffic();
    // The question is answered Cancel, so nothing is sent and channel 5 keeps its volume of 100
    // and its typed 9.
    harness->saveAnswers.push_back(SaveAnswer::Cancel);
    quiet->trigger();
    QCOMPARE(harness->saveQuestions.size(), 1);
    QVERIFY(harness->Sent().isEmpty());
    QCOMPARE(harness->Edit(1)->text(), QStringLiteral("9"));
    QCOMPARE(form->Channels[5].Volume, 100);
}

// Each command replaces channel 3's values, or all values, while a typed name is on show.
void UnsavedChangesTest::typedNameOutlivesCommandsThatReplaceValues_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("channel");
    QTest::newRow("template") << "quiet" << 3;
    QTest::newRow("back to the default") << "K2" << 3;
    QTest::newRow("New, from another channel") << "New1" << 3;
}

void UnsavedChangesTest::typedNameOutlivesCommandsThatReplaceValues() {
    QFETCH(QString, command);
    QFETCH(int, channel);
    PickChannel(*form, channel);
    form->Edit18->selectAll();
    // The track name edit has no handler, so the typed name exists only in the control when the
    // command runs.
    QTest::keyClicks(form->Edit18, QStringLiteral("Pad"));
    if (command == QStringLiteral("quiet"))
        ItemCaptioned(form->T1, command)->trigger();
    else
        harness->Trigger(command.toLatin1().constData());
    QVERIFY(harness->errors.isEmpty());
    QCOMPARE(TrackNameOf(form->Channels[channel]), std::string("Pad"));
    // Typed afresh on the channel now shown, the name is stored in turn.
    form->Edit18->selectAll();
    QTest::keyClicks(form->Edit18, QStringLiteral("Lead"));
    const int shown = form->CurrentChannel;
    PickChannel(*form, shown == 1 ? 2 : 1);
    QCOMPARE(TrackNameOf(form->Channels[shown]), std::string("Lead"));
}

void UnsavedChangesTest::loadThenSaveKeepsEveryByte() {
    // Any value in any field and any name bytes, the bytes after the
    // terminator too: what is opened and saved unchanged is the same file.
    std::mt19937 random(20240611);
    // The generator has a fixed seed, so every run builds the same forty files.
    std::uniform_int_distribution<std::int32_t> anyValue(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> smallValue(-300, 300);
    for (int round = 0; round < 40; ++round) {
        // Each record's track name bytes come straight from the random record, including the bytes
        // after a terminator. The rest comes from RecordToBytes, so the file holds exactly what a
        // save of those values writes.
        std::string bytes(kSettingsHeader.data(), kSettingsHeader.size());
        for (int channel = 0; channel < kChannelCount; ++channel) {
            std::array<std::uint8_t, kRecordSize> record{};
            for (std::uint8_t &byte : record)
                byte = static_cast<std::uint8_t>(anyByte(random));
            TChannelData data = RecordFromBytes(record, channel);
            // Values near the controls' ranges as often as wild ones.
            for (ValueField field : kValueFields)
                data.*field = round % 2 ? anyValue(random) : smallValue(random);
            // In the first two rounds channel 0's program is set outside the list, at 300 and then
            // -5.
            if (channel == 0 && round < 2)
                data.Program = round == 0 ? 300 : -5;
            const auto written = RecordToBytes(data);
            bytes.append(reinterpret_cast<const char *>(record.data()), kTrackNameSize);
            bytes.append(reinterpret_cast<const char *>(written.data()) + kTrackNameSize,
                         kRecordSize - kTrackNameSize);
        }
        harness->WriteFile(QStringLiteral("in.nn"), QByteArray::fromStdString(bytes));
        harness->AnswerDialog(Path("in.nn"));
        harness->Trigger("Open1");
        QCOMPARE(form->windowTitle(), QStringLiteral("in.nn - Sonvara"));
        harness->AnswerDialog(Path("out.nn"), 3);
        harness->Trigger("SaveAs1");
        // When this fails, the errors are joined one per line in the failure message.
        QVERIFY2(harness->errors.isEmpty(), qPrintable(harness->errors.join(QLatin1Char('\n'))));
        QCOMPARE(ReadAll(Path("out.nn")), QByteArray::fromStdString(bytes));
    }
}

QTEST_MAIN(UnsavedChangesTest)
#include "UnsavedChangesTest.moc"
