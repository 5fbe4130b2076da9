// Open Song and Write to Song: the song's set-up becomes the window's as one
// undoable step and reaches the module; the window's goes back into a copy.

#include "tests/support/FormHarness.h"
#include "song/SmfReader.h"
#include "song/SongSetUp.h"
#include "gs/SetUpHistory.h"

#include <QAction>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace {

// Drives the main window through a FormHarness to check how a Standard MIDI File is opened into
// the window's channel set-up, and how that set-up is written back out as a new song. Before every
// test, init copies the shipped data, starts the form, writes kSong as tune.mid and clears the
// recorded traffic, so the checks see only what the test itself causes. OpenSong answers the next
// file dialog, triggers the open action and then polls until SongBeingRead clears, because the
// read can finish after Trigger returns. ReadAll yields an empty array for a file it cannot open,
// and the tests use it both to compare files and to confirm that one was written.
QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A conductor named "Title" and channel 2's track "Bass": program 33,
// volume 90, Cutoff +16 (under running status), then a note.
const QByteArray kSong = QByteArray::fromHex(
    "4d546864000000060001000200 60"
    "4d54726b0000000d 00ff03055469746c65 00ff2f00"
    "4d54726b00000025 00ff030442617373 00c121 00b1075a 00b16301 006220 000650"
    " 60912864 60812800 00ff2f00");

// These are compared with the File menu's own captions, so they must match the form's text
// exactly, including half-width and full-width characters.
const QString kOpenCaption = QStringLiteral("ｿﾝｸﾞを開く(&G)...");
const QString kWriteCaption = QStringLiteral("ｿﾝｸﾞに書き出す(&W)...");

} // namespace

// Qt Test runs each private slot as a test and calls init before and cleanup after each one, once
// for every row of a data-driven test.
class SongCommandTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void fileMenuOffersTheSongCommandsAfterSaveAs();
    void openingASongSetsShowsAndSendsEveryChannelAsOneStep();
    // This pairs with the slot of the same name: QFETCH there reads the bytes and message columns
    // once for each row added here.
    void aSongThatCannotBeReadSaysWhyAndChangesNothing_data();
    void aSongThatCannotBeReadSaysWhyAndChangesNothing();
    void aRepairedSongOpensAndListsItsRepairsOnce();
    void writingPutsTheWindowsSetUpIntoANewSong();
    void theTitleNamesTheSongAndSaveAsksWhereToWrite();
    void commandLineAndDropOpenSongs();

  private:
    void OpenSong(const QString &name);
    // The harness is owned per test and reset in cleanup, so no form or recorded traffic carries
    // over into the next test.
    std::unique_ptr<FormHarness> harness;
    // Borrowed from the harness, so it dangles after cleanup until init assigns it again.
    TForm1 *form = nullptr;
};

void SongCommandTest::init() {
    harness = std::make_unique<FormHarness>();
    // The shipped data has to be in place before Start, because start-up reads from it, as the
    // missing program list test in StartupTest shows.
    harness->CopyShippedData();
    form = &harness->Start();
    // The song is written after Start and before ClearTraffic, so start-up's own reset and channel
    // sends never count in the tests' Sent checks.
    harness->WriteFile(QStringLiteral("tune.mid"), kSong);
    harness->ClearTraffic();
}

void SongCommandTest::cleanup() { harness.reset(); }

void SongCommandTest::OpenSong(const QString &name) {
    // An empty name passes an empty answer instead of the bare application folder path.
    harness->AnswerDialog(name.isEmpty() ? QString() : harness->AppDir() + name);
    harness->Trigger("OpenSong1");
    // QTRY_VERIFY polls until the read is over and fails the test if SongBeingRead is still set
    // when its timeout runs out.
    QTRY_VERIFY(!form->SongBeingRead());
}

void SongCommandTest::fileMenuOffersTheSongCommandsAfterSaveAs() {
    auto *file = form->findChild<QMenu *>(QStringLiteral("File1"));
    const QStringList captions = Captions(file);
    // If Save As were missing, indexOf would give -1 and mid would start at 0, so the comparison
    // would check the first two items and fail there.
    const qsizetype saveAs = captions.indexOf(QStringLiteral("名前をつけて保存(&A)..."));
    QCOMPARE(captions.mid(saveAs + 1, 2), (QStringList{kOpenCaption, kWriteCaption}));
    // Before any song is opened, Write to Song is disabled and the current song has no as-written
    // schedule.
    QVERIFY(!form->WriteSong1->isEnabled());
    QVERIFY(!form->CurrentSong().schedules.asWritten);
}

void SongCommandTest::openingASongSetsShowsAndSendsEveryChannelAsOneStep() {
    // The combo box and CurrentChannel both select channel 2 (index 1), so the test can check that
    // the open keeps this selection.
    form->ComboBox1->setCurrentIndex(1);
    form->CurrentChannel = 1;
    form->ShowChannel(1);
    // The snapshot is taken before the open, and a single Undo must bring every value field back
    // to it.
    const ChannelBank before = form->ShownSetUp();
    harness->ClearTraffic();
    OpenSong(QStringLiteral("tune.mid"));

    // No messages means the song needed no repairs and raised no error.
    QVERIFY(harness->messages.isEmpty());
    const TChannelData &bass = form->Channels[1];
    QCOMPARE(TrackNameOf(bass), std::string("Bass"));
    QCOMPARE(bass.Program, 33);
    QCOMPARE(bass.Volume, 90);
    QCOMPARE(bass.Cutoff, 16);
    QCOMPARE(form->Channels[0].Program, 0); // channel 1 has no events: the module's defaults
    QCOMPARE(form->CurrentChannel, 1);
    QCOMPARE(form->Edit18->text(), QStringLiteral("Bass"));
    const QStringList sent = harness->Sent();
    // A GS reset goes out first, then the song's values: C1 21 is program 0x21 = 33 on channel 2,
    // and B1 07 5A is volume 0x5A = 90.
    QCOMPARE(sent.first(), kGsResetText);
    QVERIFY(sent.contains(QStringLiteral("C1 21")));
    QVERIFY(sent.contains(QStringLiteral("B1 07 5A")));

    QCOMPARE(form->CurrentSong().name, QStringLiteral("tune.mid"));
    // Opening keeps the schedule as written in the song and enables Write to Song.
    QVERIFY(form->CurrentSong().schedules.asWritten);
    QVERIFY(!form->CurrentSong().schedules.asWritten->messages.empty());
    QVERIFY(form->WriteSong1->isEnabled());

    // One Undo restoring all sixteen channels shows that the open went in as a single undoable
    // step.
    harness->Trigger("Undo1");
    const ChannelBank undone = form->ShownSetUp();
    // ValueField is used through .* on the records, so each listed member is compared separately,
    // which names the failing field.
    for (int index = 0; index < kChannelCount; ++index)
        for (ValueField field : kValueFields)
            QCOMPARE(undone[index].*field, before[index].*field);
}

// After a song, Save does not put the song's set-up into the settings file
// that was open before without a word: it asks, offering the song's name.
void SongCommandTest::theTitleNamesTheSongAndSaveAsksWhereToWrite() {
    // Saving first gives the window a settings file, so its title shows set.nn with no change
    // mark.
    harness->AnswerDialog(harness->AppDir() + QStringLiteral("set.nn"));
    harness->Trigger("SaveAs1");
    QCOMPARE(form->windowTitle(), QStringLiteral("set.nn - Sonvara"));
    // The settings file's bytes are kept so the test can later prove that Save left them
    // unchanged.
    const QByteArray settings = ReadAll(harness->AppDir() + QStringLiteral("set.nn"));
    OpenSong(QStringLiteral("tune.mid"));
    // The asterisk after the song's name marks that the window holds a set-up that has not been
    // saved.
    QCOMPARE(form->windowTitle(), QStringLiteral("tune.mid* - Sonvara"));

    // Counting dialogs before Save shows that Save opens exactly one dialog of its own.
    const std::size_t dialogs = harness->dialogsShown.size();
    harness->AnswerDialog(harness->AppDir() + QStringLiteral("from-song.nn"));
    harness->Trigger("Save1");
    QCOMPARE(harness->dialogsShown.size(), dialogs + 1);
    // The offered name is the song's name with .nn in place of .mid, in the application folder:
    // tune.mid becomes tune.nn.
    QCOMPARE(harness->dialogsShown.back().fileName, harness->AppDir() + QStringLiteral("tune.nn"));
    QCOMPARE(ReadAll(harness->AppDir() + QStringLiteral("set.nn")), settings);
    QVERIFY(!ReadAll(harness->AppDir() + QStringLiteral("from-song.nn")).isEmpty());
    QCOMPARE(form->windowTitle(), QStringLiteral("from-song.nn - Sonvara"));
}

void SongCommandTest::aSongThatCannotBeReadSaysWhyAndChangesNothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QByteArray format2 = kSong;
    // Each row starts from kSong with one byte changed, so only the fault the row names stops the
    // read.
    format2[9] = 2;
    QTest::newRow("format 2") << format2 << QStringLiteral("ﾌｫｰﾏｯﾄ 2 のｿﾝｸﾞは開けません");
    QTest::newRow("not a song") << QByteArray("RIFF....") << QStringLiteral("Standard MIDI File ではありません");
    QByteArray noTrack = kSong;
    noTrack[11] = 0;
    QTest::newRow("no track") << noTrack << QStringLiteral("ﾄﾗｯｸがありません");
}

void SongCommandTest::aSongThatCannotBeReadSaysWhyAndChangesNothing() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    harness->WriteFile(QStringLiteral("bad.mid"), bytes);
    const ChannelBank before = form->ShownSetUp();
    OpenSong(QStringLiteral("bad.mid"));
    // The only message is the reason, and nothing is sent: a failed read does not even reset the
    // module.
    QCOMPARE(harness->messages, QStringList{message});
    QVERIFY(harness->Sent().isEmpty());
    QVERIFY(!form->CurrentSong().schedules.asWritten);
    const ChannelBank after = form->ShownSetUp();
    // Every channel must match its snapshot, so nothing from the bad file was applied.
    for (int index = 0; index < kChannelCount; ++index)
        QVERIFY(SameSettings(after[index], before[index]));
}

void SongCommandTest::aRepairedSongOpensAndListsItsRepairsOnce() {
    // Cut in the last note-off: the track keeps what came before.
    harness->WriteFile(QStringLiteral("cut.mid"), kSong.left(kSong.size() - 5));
    OpenSong(QStringLiteral("cut.mid"));
    // The repairs arrive as one message listing them, and the rest of the song is still applied
    // and sent.
    QCOMPARE(harness->messages,
             QStringList{QStringLiteral("ｿﾝｸﾞの読み込みで直したところ\n"
                                        "ﾄﾗｯｸ 2: ﾌｧｲﾙがﾁｬﾝｸの途中で終わっているので、"
                                        "揃っているｲﾍﾞﾝﾄまで読みました")});
    QCOMPARE(form->Channels[1].Program, 33);
    QCOMPARE(form->CurrentSong().name, QStringLiteral("cut.mid"));
    QVERIFY(harness->Sent().contains(QStringLiteral("C1 21")));
}

void SongCommandTest::writingPutsTheWindowsSetUpIntoANewSong() {
    OpenSong(QStringLiteral("tune.mid"));
    // The window is changed after the open so that the written file can be told apart from
    // tune.mid.
    form->Channels[3].Program = 50;
    SetTrackName(form->Channels[1], "Fretless");
    // The answer has no extension, yet the file read back below is written.mid, so writing adds
    // .mid to the name.
    harness->AnswerDialog(harness->AppDir() + QStringLiteral("written"));
    harness->Trigger("WriteSong1");
    QVERIFY(harness->messages.isEmpty());
    QCOMPARE(harness->dialogsShown.back().title, QStringLiteral("ｿﾝｸﾞに書き出す"));
    // Writing goes into a new file, and the song that was opened keeps its original bytes on disk.
    QCOMPARE(ReadAll(harness->AppDir() + QStringLiteral("tune.mid")), kSong);

    const auto read = song::ReadSmfFile((harness->AppDir() + QStringLiteral("written.mid")).toStdString());
    QVERIFY2(read.song, read.message.c_str());
    // Reading the written file back through the same reader and set-up extraction must give the
    // window's values for every field.
    const ChannelBank back = song::ReadSetUp(*read.song).channels;
    const ChannelBank shown = form->ShownSetUp();
    QCOMPARE(back[3].Program, 50);
    QCOMPARE(TrackNameOf(back[1]), std::string("Fretless"));
    for (int index = 0; index < kChannelCount; ++index)
        for (ValueField field : kValueFields)
            QCOMPARE(back[index].*field, shown[index].*field);

    // A song that plays at once gets a bar before it for the set-up, and the
    // window says so.
    harness->WriteFile(QStringLiteral("prompt.mid"),
                       QByteArray::fromHex("4d546864000000060000000100 60"
                                           "4d54726b0000000b 00c001 00903c40 60ff2f00"));
    OpenSong(QStringLiteral("prompt.mid"));
    harness->AnswerDialog(harness->AppDir() + QStringLiteral("prompted"));
    harness->Trigger("WriteSong1");
    QCOMPARE(harness->messages,
             QStringList{QStringLiteral("ｾｯﾄｱｯﾌﾟのために先頭に1小節を入れました")});
    // The messages are cleared so that the failing write's check sees only its own message.
    harness->messages.clear();

    // A write that fails says so.
    harness->AnswerDialog(harness->AppDir() + QStringLiteral("missing/written.mid"));
    harness->Trigger("WriteSong1");
    QCOMPARE(harness->messages, QStringList{QStringLiteral("セーブできません")});
}

void SongCommandTest::commandLineAndDropOpenSongs() {
    // A path given on the command line goes through the same asynchronous read as the menu
    // command.
    form->OpenFromCommandLine((harness->AppDir() + QStringLiteral("tune.mid")).toStdString());
    QTRY_VERIFY(!form->SongBeingRead());
    QCOMPARE(form->Channels[1].Program, 33);

    QByteArray other = kSong;
    // This changes the byte after 00 c1, so the program becomes 0x22 = 34 instead of 0x21 = 33.
    other[other.indexOf(QByteArray::fromHex("00c121")) + 2] = 0x22;
    // The upper-case .MIDI extension still counts as a song for a drop.
    harness->WriteFile(QStringLiteral("other.MIDI"), other);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(harness->AppDir() + QStringLiteral("other.MIDI"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form, &enter);
    // The drag has to be accepted when it enters, or the drop that follows would not be taken.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form, &drop);
    QTRY_VERIFY(!form->SongBeingRead());
    QCOMPARE(form->Channels[1].Program, 34);
    QCOMPARE(form->CurrentSong().name, QStringLiteral("other.MIDI"));

    // Only a song is taken by a drop.
    data.setUrls({QUrl::fromLocalFile(harness->AppDir() + QStringLiteral("song.nn"))});
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form, &refused);
    // A settings-file name is refused as soon as the drag enters.
    QVERIFY(!refused.isAccepted());
}

// QTEST_MAIN provides main and the application object that the widgets and sendEvent need.
QTEST_MAIN(SongCommandTest)
#include "SongCommandTest.moc"
