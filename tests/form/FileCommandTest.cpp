// Save As, Open, the template menu, help and About.

#include "ui/form/AboutForm.h"
#include "tests/support/FormHarness.h"
#include "files/SaveAs.h"
#include "files/SettingsFile.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

namespace {

// Yields an empty array when the file cannot be opened, so a missing file and an empty file
// compare the same in the checks below, and neither aborts the test.
QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One section with one key. Choosing a template with this body is expected to set the channel's
// Volume to 80 and show 80 in the volume field.
const QByteArray kVolumeOnly = "[Volume]\nVolume=80\n";

} // namespace

// Qt Test runs each private slot as one case, calling init before it and cleanup after it, in
// declaration order. That order is why the translation case is declared last.
class FileCommandTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void saveAsWritesTheTypeOfTheChosenEntry_data();
    void saveAsWritesTheTypeOfTheChosenEntry();
    void saveAsDialogKeepsItsEntriesAndAsksBeforeReplacing();
    void realSaveDialogAsksAboutTheFileItWillWrite();
    void cancelledSaveAsTouchesNothing();
    void saveThatFailsSaysSoAndKeepsTheOldFile();
    void mmlWithTrackNamesTheCompilerCannotUseSaysWhichChannels();
    void savedSettingsOpenAgainAndResetTheModule();
    void filesThatAreNotSettingsAreRefused_data();
    void filesThatAreNotSettingsAreRefused();
    void templateMenuListsFoldersThenTemplates();
    void choosingATemplateLoadsShowsAndSendsIt();
    void addingATemplateSavesItAndRebuildsTheMenu();
    void addingATemplateOutsideTheFolderWritesItUnlisted();
    void shiftJisNamedTemplatesShowTheirCaptionsAndLoad();
    void templateThatIsNoLongerAFileIsRefused();
    void shiftJisNamedSettingsFilesOpenAndSaveUnderTheirOwnName();
    void openRefusesAFifoAtOnce();
    void openDialogsAllFilesEntryShowsNamesWithoutADot();
    void helpOpensThePageOrSaysItIsMissing();
    void aboutShowsTheBox();
    // Last: the translation stays installed for the rest of the run.
    void qtsOwnTextsFollowTheProgramsLanguage();

  private:
    std::unique_ptr<FormHarness> harness;
    TForm1 *form = nullptr;
};

void FileCommandTest::init() {
    harness = std::make_unique<FormHarness>();
    harness->CopyShippedData();
    // The template folder is removed after copying the shipped data, so each template case starts
    // from a menu holding only the files that case writes.
    QDir(harness->AppDir() + QStringLiteral("data/template")).removeRecursively();
    // Start hands back the form by reference. The raw pointer is valid only until the harness or
    // its form is reset, which is why the template cases reassign it after form.reset().
    form = &harness->Start();
    // Start-up traffic is dropped here, so Sent() in each case holds only what that case caused.
    harness->ClearTraffic();
}

// Each case gets a new harness in init. form points into this one and must not be used after it is
// reset.
void FileCommandTest::cleanup() { harness.reset(); }

void FileCommandTest::saveAsWritesTheTypeOfTheChosenEntry_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("kind");
    // Kinds are kept as plain int in the table and cast back to SaveAsKind in the test.
    const int mml = static_cast<int>(SaveAsKind::Mml);
    const int smf = static_cast<int>(SaveAsKind::Smf);
    const int nn = static_cast<int>(SaveAsKind::Settings);
    // A bare name, or one whose extension is no type's, gets the entry's.
    QTest::newRow("bare MML") << "song" << 1 << "song.mml" << mml;
    QTest::newRow("bare SMF") << "song" << 2 << "song.mid" << smf;
    QTest::newRow("bare settings") << "song" << 3 << "song.nn" << nn;
    // ".txt" is no type's extension, so the settings entry's ".nn" is appended rather than
    // replacing it, giving "song.txt.nn".
    QTest::newRow("other extension") << "song.txt" << 3 << "song.txt.nn" << nn;
    // The dot in "v1.2" does not make "2" a known extension, so the SMF entry (index 2) appends
    // ".mid".
    QTest::newRow("dot inside") << "v1.2" << 2 << "v1.2.mid" << smf;
    // A known extension, in any case, decides the type whatever the entry.
    QTest::newRow("nn under MML entry") << "song.nn" << 1 << "song.nn" << nn;
    QTest::newRow("upper-case MID under settings") << "song.MID" << 3 << "song.MID" << smf;
    QTest::newRow("mixed-case MmL under SMF") << "song.MmL" << 2 << "song.MmL" << mml;
}

void FileCommandTest::saveAsWritesTheTypeOfTheChosenEntry() {
    QFETCH(QString, typed);
    QFETCH(int, filterIndex);
    QFETCH(QString, written);
    QFETCH(int, kind);
    // Edit(7) is the field typed into here. The later check on Attack shows which stored value it
    // maps to.
    harness->Type(harness->Edit(7), QStringLiteral("12")); // shown, not yet stored
    harness->AnswerDialog(harness->AppDir() + typed, filterIndex);
    harness->Trigger("SaveAs1");
    QVERIFY(harness->messages.isEmpty());
    // Attack reads 12 after saving, so Save As stores the shown controls into Channels before it
    // writes.
    QCOMPARE(form->Channels[0].Attack, 12);
    // Expected bytes come from SaveAsBytes on the same channels. The case therefore checks which
    // kind was chosen and where the file went, not the format itself.
    const std::string expected = SaveAsBytes(static_cast<SaveAsKind>(kind), form->Channels);
    QCOMPARE(ReadAll(harness->AppDir() + written), QByteArray::fromStdString(expected));
    // Listing only names starting with "song" or "v1" shows that exactly one file was written,
    // under the expected name, with no variant beside it.
    QCOMPARE(QDir(harness->AppDir()).entryList({QStringLiteral("song*"), QStringLiteral("v1*")}),
             QStringList{written});
    // Offered again as it was written, under the entry last chosen.
    QCOMPARE(form->SaveDialog1.fileName, harness->AppDir() + written);
    QCOMPARE(form->SaveDialog1.filterIndex, filterIndex);
}

void FileCommandTest::saveAsDialogKeepsItsEntriesAndAsksBeforeReplacing() {
    // The first Save As picks the SMF entry for a.mid. The second is answered with an empty path,
    // so only the state it was shown with matters.
    harness->AnswerDialog(harness->AppDir() + QStringLiteral("a.mid"), 2);
    harness->Trigger("SaveAs1");
    harness->AnswerDialog(QString());
    harness->Trigger("SaveAs1");
    // dialogsShown holds one entry per dialog shown, in order, so index 1 is the second Save As.
    QCOMPARE(harness->dialogsShown.size(), std::size_t{2});
    const FileDialogState &second = harness->dialogsShown[1];
    QCOMPARE(second.title, QStringLiteral("名前をつけて保存"));
    QCOMPARE(second.filterIndex, 2);
    QCOMPARE(second.fileName, harness->AppDir() + QStringLiteral("a.mid"));
    // Filters are kept as "caption|pattern" pairs, four of them. The entries count from 1, as the
    // data rows show: index 1 writes MML, 2 SMF, 3 settings.
    QCOMPARE(second.filters, (QStringList{QStringLiteral("MML2MIDｿｰｽﾌｧｲﾙ(*.mml)|*.mml"),
                                          QStringLiteral("SMF Format1(*.mid)|*.mid"),
                                          QStringLiteral("設定ﾌｧｲﾙ(*.nn)|*.nn"),
                                          QStringLiteral("全設定ﾌｧｲﾙ(*.nnx)|*.nnx")}));
    QCOMPARE(form->OpenDialog1.title, QStringLiteral("開く"));

    // The real dialog: Qt asks before replacing, and the suffix follows the
    // chosen entry.
    SaveDialog dialog(nullptr, second);
    QVERIFY(!dialog.testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("名前をつけて保存"));
    // The suffix starts from the entry the state names, here the second one, SMF.
    QCOMPARE(dialog.defaultSuffix(), QStringLiteral("mid"));
    dialog.selectNameFilter(QStringLiteral("設定ﾌｧｲﾙ(*.nn)"));
    // The signal is emitted by hand, as a user's choice would emit it, because the suffix update
    // is driven by it.
    emit dialog.filterSelected(QStringLiteral("設定ﾌｧｲﾙ(*.nn)"));
    QCOMPARE(dialog.defaultSuffix(), QStringLiteral("nn"));
}

void FileCommandTest::realSaveDialogAsksAboutTheFileItWillWrite() {
    // "song.txt" under the settings entry is written as "song.txt.nn": Qt's
    // own question is about that file.
    harness->WriteFile(QStringLiteral("song.txt.nn"), "old");
    harness->WriteFile(QStringLiteral("song.txt"), "old");
    // A copy of the form's own dialog state, switched to the settings entry and a name with a
    // foreign extension.
    FileDialogState state = form->SaveDialog1;
    state.filterIndex = 3;
    state.fileName = harness->AppDir() + QStringLiteral("song.txt");
    SaveDialog dialog(nullptr, state);
    QString asked;
    // exec below blocks, so this timer polls every 10 ms for the modal box. Once found, it records
    // the text, answers No, and rejects the dialog so exec returns.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, &dialog, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Ticks before the question appears find no modal message box and do nothing.
        if (!box)
            return;
        asked = box->text();
        answer.stop();
        box->button(QMessageBox::No)->click();
        dialog.reject();
    });
    answer.start();
    // A zero-delay shot runs inside exec's event loop and accepts the dialog. Because the target
    // file exists, that makes Qt ask about replacing it.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.accept(); });
    dialog.exec();
    // On failure, the output shows the question and the selected files separated by "|", to tell
    // the two apart.
    QVERIFY2(asked.startsWith(QStringLiteral("song.txt.nn ")),
             qPrintable(asked + QLatin1Char('|') + dialog.selectedFiles().join(QLatin1Char(','))));
    // Answering No leaves the dialog rejected, yet selectedFiles already reports the name with the
    // suffix added.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.selectedFiles().value(0), harness->AppDir() + QStringLiteral("song.txt.nn"));
}

void FileCommandTest::cancelledSaveAsTouchesNothing() {
    harness->Type(harness->Edit(7), QStringLiteral("12"));
    // Clearing after typing keeps the typing's own traffic out of the checks below.
    harness->ClearTraffic();
    harness->AnswerDialog(QString());
    harness->Trigger("SaveAs1");
    // Attack stays 0, so a cancelled Save As does not even store the shown value into the bank.
    QCOMPARE(form->Channels[0].Attack, 0);
    QVERIFY(harness->Sent().isEmpty());
    // A cancelled Open likewise changes nothing and sends nothing.
    harness->AnswerDialog(QString());
    harness->Trigger("Open1");
    QCOMPARE(form->Channels[0].Attack, 0);
    QVERIFY(harness->Sent().isEmpty());
}

void FileCommandTest::saveThatFailsSaysSoAndKeepsTheOldFile() {
    harness->WriteFile(QStringLiteral("old.nn"), "old");
    // A missing folder: no file can be made there, whoever runs the test.
    harness->AnswerDialog(harness->AppDir() + QStringLiteral("missing/song.nn"), 3);
    harness->Trigger("SaveAs1");
    // One message for the missing folder, and nothing written.
    QCOMPARE(harness->messages, QStringList{QStringLiteral("セーブできません")});
    // A folder in the file's place cannot be replaced either.
    QVERIFY(QDir(harness->AppDir()).mkdir(QStringLiteral("taken.nn")));
    harness->AnswerDialog(harness->AppDir() + QStringLiteral("taken.nn"), 3);
    harness->Trigger("SaveAs1");
    // The second failure adds a second message. The earlier file keeps its content through both.
    QCOMPARE(harness->messages.size(), 2);
    QCOMPARE(ReadAll(harness->AppDir() + QStringLiteral("old.nn")), QByteArray("old"));
    // No file whose name starts with a dot remains in the application folder after the two failed
    // saves.
    QCOMPARE(QDir(harness->AppDir()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden),
             QStringList{});
}

void FileCommandTest::mmlWithTrackNamesTheCompilerCannotUseSaysWhichChannels() {
    form->Edit18->setText(QStringLiteral("あ")); // channel 1, shown, not yet stored
    // Indexes 4 and 6 are channels 5 and 7 in the message. Their names differ as text, yet the
    // expected message reports them as the same.
    SetTrackName(form->Channels[4], "0A");
    SetTrackName(form->Channels[6], "A");
    const QString path = harness->AppDir() + QStringLiteral("song.mml");
    harness->AnswerDialog(path, 1);
    harness->Trigger("SaveAs1");
    // Both problems go into one message, one line each, and the file is still written below.
    QCOMPARE(harness->messages, QStringList{QStringLiteral("ﾁｬﾈﾙ 1 のﾄﾗｯｸ名はMML2MIDで使えません\n"
                                                           "ﾁｬﾈﾙ 5, 7 のﾄﾗｯｸ名が同じです")});
    QCOMPARE(ReadAll(path),
             QByteArray::fromStdString(SaveAsBytes(SaveAsKind::Mml, form->Channels)));
    // The file opens with the header comment, then channel 1's shown name, stored at save time and
    // written in the file's byte encoding, followed by its tag.
    QVERIFY(ReadAll(path).startsWith("/* Written by Sonvara */\n\n\x82\xa0 C01 "));

    harness->messages.clear();
    // The same names under the SMF entry raise no message, so the name check applies to MML saves
    // only.
    harness->AnswerDialog(harness->AppDir() + QStringLiteral("song.mid"), 2);
    harness->Trigger("SaveAs1");
    QVERIFY(harness->messages.isEmpty());
}

void FileCommandTest::savedSettingsOpenAgainAndResetTheModule() {
    // Channel 3 holds something of everything, channel 1 a bank to follow.
    form->Channels[0].Map = 1;
    form->Channels[0].Variation = 126;
    form->Channels[0].Program = 5;
    TChannelData &three = form->Channels[2];
    SetTrackName(three, "\x83\x78\x81\x5B\x83\x58"); // "ベース"
    three.VibRate = -64;
    three.Release = 63;
    three.Volume = 110;
    // A copy taken before saving is the reference Open must restore.
    const ChannelBank saved = form->Channels;
    const QString path = harness->AppDir() + QStringLiteral("song.nn");
    // Channel 6 is made current before saving, so the save stores the controls into index 5. That
    // is why the loop skips that index.
    form->ComboBox1->setCurrentIndex(5);
    form->CurrentChannel = 5;
    harness->AnswerDialog(path, 3);
    harness->Trigger("SaveAs1");
    // The saved settings file has this exact length. A 1000-byte file with the right header is
    // refused in the data rows below.
    QCOMPARE(ReadAll(path).size(), 1167);

    // Emptying the bank proves the values come back from the file and not from memory.
    form->Channels = ChannelBank{};
    harness->ClearTraffic();
    harness->AnswerDialog(path);
    harness->Trigger("Open1");

    for (int index = 0; index < kChannelCount; ++index) {
        if (index == 5)
            continue; // stored from the controls at save time
        QCOMPARE(TrackNameOf(form->Channels[index]), TrackNameOf(saved[index]));
        for (ValueField field : kValueFields)
            QCOMPARE(form->Channels[index].*field, saved[index].*field);
    }
    // Open makes the first channel current again, both in the combo and in CurrentChannel, and
    // Edit18 shows that channel's name.
    QCOMPARE(form->ComboBox1->currentIndex(), 0);
    QCOMPARE(form->CurrentChannel, 0);
    QCOMPARE(form->Edit18->text(), QStringLiteral("0A"));
    const QStringList sent = harness->Sent();
    // The reset message is sent before anything else.
    QCOMPARE(sent.first(), kGsResetText);
    // Channel 1's bank and program, then every channel whole.
    QCOMPARE(sent.mid(sent.size() - 496 - 3, 3), (QStringList{"B0 00 7E", "B0 20 01", "C0 05"}));
}

void FileCommandTest::filesThatAreNotSettingsAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // The right length and header text, but a different byte straight after them. This shows that
    // byte is checked too, not only the first 14.
    QByteArray wrongTerminator(1167, '\0');
    wrongTerminator.replace(0, 14, "NN FILE HEADER");
    wrongTerminator[14] = '!';
    // The header is right but the length is not.
    QByteArray shortFile(1000, '\0');
    shortFile.replace(0, 14, "NN FILE HEADER");
    QTest::newRow("wrong 15th byte") << wrongTerminator << QStringLiteral("このファイルは開けません");
    QTest::newRow("short file") << shortFile << QStringLiteral("このファイルは開けません");
    QTest::newRow("MML text") << QByteArray("/* Written by Sonvara */\n\n") << QStringLiteral("このファイルは開けません");
    QTest::newRow("MIDI file") << QByteArray("MThd\0\0\0\x06\0\x01\0\x11\0\x30", 14)
                               << QStringLiteral("このファイルは開けません");
    // An empty row makes the test write no file, so Open meets a missing path and gives the load
    // message instead of the format one.
    QTest::newRow("missing") << QByteArray() << QStringLiteral("ロードできません");
}

void FileCommandTest::filesThatAreNotSettingsAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString name = QStringLiteral("input.nn");
    if (!bytes.isEmpty())
        harness->WriteFile(name, bytes);
    // A named channel and a copy of the bank show that a refused file leaves every record byte for
    // byte as it was.
    SetTrackName(form->Channels[4], "Keep");
    const ChannelBank before = form->Channels;
    harness->AnswerDialog(harness->AppDir() + name);
    harness->Trigger("Open1");
    QCOMPARE(harness->messages, QStringList{message});
    QVERIFY(harness->Sent().isEmpty());
    QCOMPARE(TrackNameOf(form->Channels[4]), std::string("Keep"));
    for (int index = 0; index < kChannelCount; ++index)
        QCOMPARE(RecordToBytes(form->Channels[index]), RecordToBytes(before[index]));
}

void FileCommandTest::templateMenuListsFoldersThenTemplates() {
    // The files written are a folder with a template, an empty folder, a hidden folder, plain
    // templates, one with an inner dot, one with an upper-case extension, and a text file.
    harness->WriteFile(QStringLiteral("data/template/A/in-a.ini"), kVolumeOnly);
    harness->WriteFile(QStringLiteral("data/template/B/.keep"), "");
    harness->WriteFile(QStringLiteral("data/template/.hidden/h.ini"), kVolumeOnly);
    harness->WriteFile(QStringLiteral("data/template/x.ini"), kVolumeOnly);
    harness->WriteFile(QStringLiteral("data/template/y.ini"), kVolumeOnly);
    harness->WriteFile(QStringLiteral("data/template/a.b.ini"), kVolumeOnly);
    harness->WriteFile(QStringLiteral("data/template/PIANO.INI"), kVolumeOnly);
    harness->WriteFile(QStringLiteral("data/template/notes.txt"), "");
    // The form is restarted so its menu is built from the files just written.
    harness->form.reset();
    form = &harness->Start();

    // Expected: the add item, a separator, the folders B then A, then the templates a.b, x and y
    // with ".ini" dropped. The hidden folder, PIANO.INI and notes.txt are absent.
    QCOMPARE(Captions(form->T1), (QStringList{"ﾃﾝﾌﾟﾚｰﾄに追加(&A)...", "-", "B", "A", "a.b", "x", "y"}));
    QMenu *a = ItemCaptioned(form->T1, QStringLiteral("A"))->menu();
    QCOMPARE(Captions(a), QStringList{"in-a"});
    // Each template item keeps its path, relative to the application folder, in its Hint property.
    QCOMPARE(a->actions().first()->property("Hint").toString(), QStringLiteral("data/template/A/in-a.ini"));
    QMenu *b = ItemCaptioned(form->T1, QStringLiteral("B"))->menu();
    // A folder with no template gets one disabled placeholder item.
    QCOMPARE(Captions(b), QStringList{"(なし)"});
    QVERIFY(!b->actions().first()->isEnabled());
}

void FileCommandTest::choosingATemplateLoadsShowsAndSendsIt() {
    harness->WriteFile(QStringLiteral("data/template/quiet.ini"), kVolumeOnly);
    harness->form.reset();
    form = &harness->Start();
    // Setting the index and emitting activated acts as the user's choice, making the fourth
    // channel (index 3) the one the template goes to.
    form->ComboBox1->setCurrentIndex(3);
    emit form->ComboBox1->activated(3);
    harness->Type(harness->Edit(1), QStringLiteral("30"));
    form->Edit18->setText(QStringLiteral("Pad"));
    // StoreChannel copies the shown values into the bank, so the template's effect is measured
    // against stored data.
    form->StoreChannel(3);
    harness->ClearTraffic();

    ItemCaptioned(form->T1, QStringLiteral("quiet"))->trigger();

    // The name "Pad" survives, so loading a template leaves the track name alone.
    QCOMPARE(TrackNameOf(form->Channels[3]), std::string("Pad"));
    QCOMPARE(form->Channels[3].Volume, 80);
    QCOMPARE(form->Channels[3].VibRate, 0);
    QCOMPARE(harness->Edit(14)->text(), QStringLiteral("80"));
    const QStringList sent = harness->Sent();
    // What showing changes, then the whole channel.
    QCOMPARE(sent.size(), 3 + 1 + 31);
    // The last message is a program change on the fourth channel (status C3). "B3 07 50" is
    // controller 7 on that channel with 0x50 = 80, the template's volume.
    QCOMPARE(sent.last(), QStringLiteral("C3 00"));
    QVERIFY(sent.contains(QStringLiteral("B3 07 50")));
}

void FileCommandTest::addingATemplateSavesItAndRebuildsTheMenu() {
    QDir().mkpath(harness->AppDir() + QStringLiteral("data/template/Strings"));
    harness->form.reset();
    form = &harness->Start();
    // An empty folder shows the placeholder before anything is added.
    QCOMPARE(Captions(ItemCaptioned(form->T1, QStringLiteral("Strings"))->menu()), QStringList{"(なし)"});

    harness->Type(harness->Edit(15), QStringLiteral("99"));
    // A bare name gets the template's extension.
    harness->AnswerDialog(harness->AppDir() + QStringLiteral("data/template/Strings/violin"));
    harness->Trigger("KA2");

    // The add dialog opens in the template folder.
    QCOMPARE(harness->dialogsShown.back().initialDir, harness->AppDir() + QStringLiteral("data/template"));
    // The value typed into Edit(15) appears as the Expression line of the written template.
    QVERIFY(ReadAll(harness->AppDir() + QStringLiteral("data/template/Strings/violin.ini")).contains("Expression=99"));
    QMenu *strings = ItemCaptioned(form->T1, QStringLiteral("Strings"))->menu();
    QCOMPARE(Captions(strings), QStringList{"violin"});
    // The top menu still has three entries (the add item, the separator and the folder); the new
    // template appears inside the folder's submenu.
    QCOMPARE(Captions(form->T1).size(), 3);
}

void FileCommandTest::addingATemplateOutsideTheFolderWritesItUnlisted() {
    // A temporary folder outside the application's tree.
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + QStringLiteral("/mine.ini");
    harness->AnswerDialog(outside);
    harness->Trigger("KA2");
    // The written file holds a "Reverb=40" line without the test setting anything.
    QVERIFY(ReadAll(outside).contains("Reverb=40"));
    // A file in the application folder itself, above data/template, is written as well.
    const QString beside = harness->AppDir() + QStringLiteral("beside.ini");
    harness->AnswerDialog(beside);
    harness->Trigger("KA2");
    QVERIFY(QFile::exists(beside));
    // Neither file is listed: the top menu keeps only its placeholder.
    QCOMPARE(Captions(form->T1), (QStringList{"ﾃﾝﾌﾟﾚｰﾄに追加(&A)...", "-", "(なし)"}));
    // errors stays empty, so writing outside the folder is not treated as a failure.
    QVERIFY(harness->errors.isEmpty());
}

void FileCommandTest::shiftJisNamedTemplatesShowTheirCaptionsAndLoad() {
    // Names as a Windows copy leaves them: Shift-JIS bytes, no UTF-8.
    const std::string folder =
        QFile::encodeName(harness->AppDir()).toStdString() + "data/template/";
    const std::string bass = folder + "\x83\x78\x81\x5B\x83\x58"; // ベース
    const std::string strings =
        folder + "\x83\x58\x83\x67\x83\x8A\x83\x93\x83\x4F\x83\x58.ini"; // ストリングス
    // QTemporaryDir cannot remove names that are not UTF-8.
    const std::shared_ptr<void> removeThem(nullptr, [&](void *) {
        std::filesystem::remove_all(bass);
        std::filesystem::remove(strings);
    });
    QVERIFY(std::filesystem::create_directories(bass));
    std::ofstream(bass + "/\x8C\xB7.ini") << "[Volume]\nVolume=66\n"; // 弦
    std::ofstream(strings) << "[Volume]\nVolume=77\n";
    // A template with a UTF-8 name, written through the harness, sits beside the byte-named ones.
    harness->WriteFile(QStringLiteral("data/template/ピアノ.ini"), "[Volume]\nVolume=88\n");
    harness->form.reset();
    form = &harness->Start();

    // Captions are shown decoded from the file names' bytes, the folder before the templates.
    QCOMPARE(Captions(form->T1),
             (QStringList{"ﾃﾝﾌﾟﾚｰﾄに追加(&A)...", "-", "ベース", "ストリングス", "ピアノ"}));
    QMenu *inner = ItemCaptioned(form->T1, QStringLiteral("ベース"))->menu();
    QCOMPARE(Captions(inner), QStringList{"弦"});
    // Each item is paired with the Volume its file holds.
    const std::pair<QAction *, int> choices[] = {
        {ItemCaptioned(form->T1, QStringLiteral("ストリングス")), 77},
        {inner->actions().first(), 66},
        {ItemCaptioned(form->T1, QStringLiteral("ピアノ")), 88}};
    // Loading each item in turn shows that every path, byte-named or not, resolves back to its own
    // file.
    for (const auto &[item, volume] : choices) {
        item->trigger();
        QCOMPARE(form->Channels[0].Volume, volume);
        QCOMPARE(harness->Edit(14)->text(), QString::number(volume));
    }
    QVERIFY(harness->messages.isEmpty());
}

void FileCommandTest::shiftJisNamedSettingsFilesOpenAndSaveUnderTheirOwnName() {
    // "ベース.nn" as a Windows copy leaves it: Shift-JIS bytes, no UTF-8.
    const std::string path =
        QFile::encodeName(harness->AppDir()).toStdString() + "\x83\x78\x81\x5B\x83\x58.nn";
    // The same scope-exit removal as above, for a name QTemporaryDir could not remove.
    const std::shared_ptr<void> removeIt(nullptr, [&](void *) { std::filesystem::remove(path); });
    ChannelBank saved = form->Channels;
    saved[0].Volume = 77;
    // Written in binary so the settings bytes land unaltered, with channel 1's Volume set to 77.
    std::ofstream(path, std::ios::binary) << SaveAsBytes(SaveAsKind::Settings, saved);

    // From the command line, by its bytes.
    form->OpenFromCommandLine(path);
    QVERIFY(harness->messages.isEmpty());
    QCOMPARE(form->Channels[0].Volume, 77);
    // The window title shows the decoded name.
    QCOMPARE(form->windowTitle(), QStringLiteral("ベース.nn - Sonvara"));

    // Typed into the Open dialog, which cannot list it.
    form->Channels[0].Volume = 0;
    harness->AnswerDialog(harness->AppDir() + QStringLiteral("ベース.nn"));
    harness->Trigger("Open1");
    QVERIFY(harness->messages.isEmpty());
    QCOMPARE(form->Channels[0].Volume, 77);

    // Saved back into the same file, not beside it under a UTF-8 name.
    harness->Type(harness->Edit(14), QStringLiteral("66"));
    harness->Trigger("Save1");
    // ReadSettingsFile is given the byte path, so the check reads the very file that was opened.
    QCOMPARE(ReadSettingsFile(path).channels[0].Volume, 66);
    // No UTF-8 named copy appears beside it.
    QVERIFY(!QFile::exists(harness->AppDir() + QStringLiteral("ベース.nn")));
}

void FileCommandTest::templateThatIsNoLongerAFileIsRefused() {
    harness->WriteFile(QStringLiteral("data/template/quiet.ini"), kVolumeOnly);
    harness->form.reset();
    form = &harness->Start();
    // After the menu is built, the template is replaced by a FIFO at the same path, so the item
    // points at something that is no longer a regular file.
    harness->RemoveFile(QStringLiteral("data/template/quiet.ini"));
    FifoReleaser pipe(harness->AppDir() + QStringLiteral("data/template/quiet.ini"));
    QVERIFY(pipe.Created());
    form->Channels[0].Volume = 55;
    harness->ClearTraffic();

    ItemCaptioned(form->T1, QStringLiteral("quiet"))->trigger();

    QVERIFY(!pipe.Released());
    // The refusal shows three ways: the load message, Volume still 55, and nothing sent.
    QCOMPARE(harness->messages, QStringList{QStringLiteral("ロードできません")});
    QCOMPARE(form->Channels[0].Volume, 55);
    QVERIFY(harness->Sent().isEmpty());
}

void FileCommandTest::openRefusesAFifoAtOnce() {
    const QString path = harness->AppDir() + QStringLiteral("pipe.nn");
    FifoReleaser pipe(path);
    QVERIFY(pipe.Created());
    // A copy of the bank, compared record by record after the refused Open.
    const ChannelBank before = form->Channels;
    harness->AnswerDialog(path);
    harness->Trigger("Open1");
    QVERIFY(!pipe.Released());
    QCOMPARE(harness->messages, QStringList{QStringLiteral("ロードできません")});
    QVERIFY(harness->Sent().isEmpty());
    for (int index = 0; index < kChannelCount; ++index)
        QCOMPARE(RecordToBytes(form->Channels[index]), RecordToBytes(before[index]));
}

void FileCommandTest::openDialogsAllFilesEntryShowsNamesWithoutADot() {
    QTemporaryDir songs;
    // Three files: one with no dot, a settings file and a text file.
    for (const char *name : {"README", "song.nn", "notes.txt"})
        QVERIFY(QFile(songs.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly));
    FileDialogState state = form->OpenDialog1;
    state.initialDir = songs.path();
    state.filterIndex = 2;
    QFileDialog dialog;
    // The widget dialog is forced so its file model and type combo exist as children the test can
    // find.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    PrepareFileDialog(dialog, state, false);
    auto *model = dialog.findChild<QFileSystemModel *>();
    QVERIFY(model);
    dialog.show();
    // A name counts as listed once the model gives a valid index for its path.
    const auto listed = [&](const char *name) {
        return model->index(songs.filePath(QString::fromLatin1(name))).isValid();
    };
    // The list is filled by a thread of its own, which a busy machine slows.
    constexpr int kListed = 20000;
    QTRY_VERIFY_WITH_TIMEOUT(listed("README") && listed("song.nn") && listed("notes.txt"), kListed);

    // The user picks the settings entry, then all files again.
    auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    // Only setting the index would not act as a user's choice, so activated and textActivated are
    // emitted as well.
    const auto choose = [&](int index) {
        types->setCurrentIndex(index);
        emit types->activated(index);
        emit types->textActivated(types->itemText(index));
    };
    choose(0);
    QCOMPARE(types->currentText(), QStringLiteral("設定ﾌｧｲﾙ(*.nn)"));
    // Under the settings entry only song.nn stays listed.
    QTRY_VERIFY_WITH_TIMEOUT(listed("song.nn") && !listed("README") && !listed("notes.txt"), kListed);
    choose(2); // after the full set-up's entry
    QCOMPARE(types->currentText(), QStringLiteral("全てのﾌｧｲﾙ(*.*)"));
    // Back on the all-files entry, README shows again, so its pattern also matches names without a
    // dot.
    QTRY_VERIFY_WITH_TIMEOUT(listed("README") && listed("notes.txt"), kListed);
}

void FileCommandTest::helpOpensThePageOrSaysItIsMissing() {
    const QString page = harness->AppDir() + QStringLiteral("help/index.html");
    // With no page, Help still tries to open it once and also shows the missing-help message.
    harness->Trigger("Help2");
    QCOMPARE(harness->messages, QStringList{QStringLiteral("HELPがインストールされていません。")});
    QCOMPARE(harness->openedDocuments, QStringList{page});
    // Once the page exists, Help opens it again with no new message.
    harness->WriteFile(QStringLiteral("help/index.html"), "<html></html>");
    harness->Trigger("Help2");
    QCOMPARE(harness->messages.size(), 1);
    QCOMPARE(harness->openedDocuments, (QStringList{page, page}));
    // No browser to show it: the user learns why, and where the page is.
    harness->documentViewer = false;
    harness->Trigger("Help2");
    QCOMPARE(harness->messages.size(), 2);
    // The message names the missing viewer and gives the page's path on a second line.
    QCOMPARE(harness->messages.last(), QStringLiteral("ﾍﾙﾌﾟを表示するﾌﾞﾗｳｻﾞがありません\n") + page);
}

void FileCommandTest::aboutShowsTheBox() {
    harness->Trigger("About1");
    harness->Trigger("About1");
    // Each trigger shows the box, so two triggers count two.
    QCOMPARE(harness->aboutShown, 2);

    // A real box, parented to the form, is built separately to check its layout.
    TForm2 about(form);
    QCOMPARE(about.size(), QSize(370, 64));
    // The version of CMakeLists.txt, straight after the word.
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("Label1"))->text(),
             QStringLiteral("Sonvara Version" SONVARA_VERSION));
    QVERIFY(!about.findChild<QLabel *>(QStringLiteral("Image1"))->pixmap().isNull());
    auto *ok = about.findChild<QPushButton *>(QStringLiteral("Button1"));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(ok->geometry(), QRect(288, 32, 75, 25));
    // Each text, laid out in the program's font, stays inside the box and
    // clear of the button.
    about.setFont(ProgramFont());
    // Showing the box lays out the labels in that font, so their geometries are real.
    about.show();
    for (const QLabel *label : about.findChildren<QLabel *>()) {
        QVERIFY2(about.rect().contains(label->geometry()), qPrintable(label->objectName()));
        QVERIFY2(!label->geometry().intersects(ok->geometry()), qPrintable(label->objectName()));
    }
    // OK hides the box and accepts it.
    ok->click();
    QVERIFY(!about.isVisible());
    QCOMPARE(about.result(), int(QDialog::Accepted));
}

void FileCommandTest::qtsOwnTextsFollowTheProgramsLanguage() {
    // Loading the Japanese Qt texts succeeds. They stay installed after this last case.
    QVERIFY(LoadQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::Japanese, QLocale::Japan)));
    QMessageBox box(QMessageBox::Question, QString(), QString(),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    // Qt's own Cancel button now reads in Japanese, and Save is no longer in English.
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
    QVERIFY(box.button(QMessageBox::Save)->text() != QStringLiteral("Save"));
    // A language Qt has no texts for leaves them as they are.
    QVERIFY(!LoadQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::Zulu, QLocale::SouthAfrica)));
}

// QTEST_MAIN creates the application and runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(FileCommandTest)
#include "FileCommandTest.moc"
