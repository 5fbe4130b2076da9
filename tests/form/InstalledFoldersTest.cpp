// The window of an installed program: shipped files in a share folder that
// it never writes, the user's default.ini and templates in XDG folders, and
// a settings file named on the command line.

#include "tests/support/FormHarness.h"
#include "ui/form/ProgramFolders.h"
#include "files/SettingsFile.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <sstream>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares as empty
// contents instead of failing here.
QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString &path, const QByteArray &bytes) {
    // Parent folders are made first, because the XDG folders under the temporary home do not exist
    // until a test writes into them.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // On failure QVERIFY records it and returns from this helper only, so the calling test goes on
    // running.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Serialises a channel bank with the program's own writer, giving bytes that Open and the command
// line read back as a settings file.
QByteArray SettingsFileBytes(const ChannelBank &channels) {
    std::ostringstream out;
    WriteSettingsFile(out, channels);
    return QByteArray::fromStdString(out.str());
}

// Caption of the first item of the template menu T1; every expected caption list starts with it
// and a "-" separator.
const QString kAddItem = QStringLiteral("ﾃﾝﾌﾟﾚｰﾄに追加(&A)...");
// The shipped template folders, in the order the menu lists them after the user's section.
const QStringList kShippedFolders = {"Strings", "Piano", "Pad",   "Lead",
                                     "Drums",   "CM-64", "Brass", "Bass"};
// A minimal template or default: one section that sets Volume to 80, which the load checks then
// read back.
const QByteArray kVolumeOnly = "[Volume]\nVolume=80\n";

} // namespace

class InstalledFoldersTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void programFindsItsFoldersFromWhereItRuns_data();
    void programFindsItsFoldersFromWhereItRuns();
    void templateMenuListsTheUsersThenTheShipped_data();
    void templateMenuListsTheUsersThenTheShipped();
    void choosingAUsersTemplateLoadsIt();
    void makeDefaultWritesTheUsersFileAndTheNextStartReadsIt();
    void configFolderThatCannotBeMadeFailsOnlyWhenWriting();
    void damagedDefaultLoadsWhatItCanAndLosesNothing();
    void addedTemplatesGoToTheUsersFolderNeverTheShipped();
    void settingsFileAtStartOpensAsOpenDoes();
    void settingsFileAtStartThatCannotBeOpenedSaysWhy_data();
    void settingsFileAtStartThatCannotBeOpenedSaysWhy();

  private:
    // Destroys the window and starts a fresh one on the same harness, so files written since init
    // are read as at a new start; form is repointed to the new window.
    TForm1 &Restart();
    // Both homes lie inside the temporary home, so each test starts with empty user folders that
    // cleanup removes.
    QString ConfigHome() const { return home->path() + QStringLiteral("/config"); }
    QString DataHome() const { return home->path() + QStringLiteral("/data"); }
    QString UserDefault() const { return ConfigHome() + QStringLiteral("/sonvara/default.ini"); }
    QString UserTemplates() const { return DataHome() + QStringLiteral("/sonvara/template"); }

    // The harness owns the window; form points into it and is stale after the harness or its form
    // is reset, until reassigned.
    std::unique_ptr<FormHarness> harness;
    std::unique_ptr<QTemporaryDir> home;
    TForm1 *form = nullptr;
};

void InstalledFoldersTest::init() {
    harness = std::make_unique<FormHarness>();
    home = std::make_unique<QTemporaryDir>();
    // Shipped data is copied and the installed folders are set before Start, so the first window
    // already reads the user's folders.
    harness->CopyShippedData();
    harness->installed = ProgramFolders::InstalledAt(harness->AppDir(), ConfigHome(), DataHome());
    form = &harness->Start();
}

void InstalledFoldersTest::cleanup() {
    // The harness goes first, while the temporary home its folders point into still exists.
    harness.reset();
    home.reset();
}

TForm1 &InstalledFoldersTest::Restart() {
    harness->form.reset();
    form = &harness->Start();
    return *form;
}

// dataBeside puts program.dat next to the executable, dataShared puts it under share; installed is
// the expected verdict, and data beside the executable wins over shared data.
void InstalledFoldersTest::programFindsItsFoldersFromWhereItRuns_data() {
    QTest::addColumn<bool>("dataBeside");
    QTest::addColumn<bool>("dataShared");
    QTest::addColumn<bool>("installed");
    QTest::newRow("build folder") << true << false << false;
    QTest::newRow("installed") << false << true << true;
    QTest::newRow("copy inside an installation") << true << true << false;
    QTest::newRow("nothing anywhere") << false << false << false;
}

void InstalledFoldersTest::programFindsItsFoldersFromWhereItRuns() {
    QFETCH(bool, dataBeside);
    QFETCH(bool, dataShared);
    QFETCH(bool, installed);
    QTemporaryDir prefix;
    const QString bin = prefix.path() + QStringLiteral("/bin/");
    const QString share = prefix.path() + QStringLiteral("/share/sonvara/");
    QDir().mkpath(bin);
    if (dataBeside)
        Write(bin + QStringLiteral("data/program.dat"), "Piano 1\n");
    if (dataShared)
        Write(share + QStringLiteral("data/program.dat"), "Piano 1\n");
    // ForExecutable reads the user's folders from these variables in the installed case.
    qputenv("XDG_CONFIG_HOME", ConfigHome().toLocal8Bit());
    qputenv("XDG_DATA_HOME", DataHome().toLocal8Bit());

    // The second argument leads from the bin folder to the share folder, for example
    // prefix/bin/../share/sonvara.
    const ProgramFolders folders =
        ProgramFolders::ForExecutable(prefix.path() + QStringLiteral("/bin"), "../share/sonvara");

    QCOMPARE(folders.Installed(), installed);
    if (installed) {
        // The folders keep a trailing slash, so appDir is exactly prefix/share/sonvara/.
        QCOMPARE(folders.appDir, share);
        QCOMPARE(folders.configDir, ConfigHome() + QStringLiteral("/sonvara/"));
        QCOMPARE(folders.userTemplateDir, UserTemplates() + QLatin1Char('/'));
    } else {
        // Everything beside the executable, so a missing list is reported there.
        QCOMPARE(folders.appDir, bin);
        QCOMPARE(folders.configDir, bin);
    }
}

// A file at the top of the user folder becomes an item named without ".ini", a subfolder becomes a
// submenu, and a non-.ini file adds nothing.
void InstalledFoldersTest::templateMenuListsTheUsersThenTheShipped_data() {
    QTest::addColumn<QStringList>("userFiles");
    QTest::addColumn<bool>("shipped");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("shipped only") << QStringList{} << true
                                  << QStringList{kAddItem, "-"} + kShippedFolders;
    QTest::newRow("both") << QStringList{"Mine/a.ini", "b.ini"} << true
                          << QStringList{kAddItem, "-", "Mine", "b", "-"} + kShippedFolders;
    QTest::newRow("the user's only")
        << QStringList{"b.ini"} << false << QStringList{kAddItem, "-", "b"};
    // With no templates at all, the menu holds only the add item, a separator and a placeholder
    // item.
    QTest::newRow("neither") << QStringList{} << false << QStringList{kAddItem, "-", "(なし)"};
    // A user folder holding nothing to list is no section of its own.
    QTest::newRow("empty user folder")
        << QStringList{"notes.txt"} << true << QStringList{kAddItem, "-"} + kShippedFolders;
}

void InstalledFoldersTest::templateMenuListsTheUsersThenTheShipped() {
    QFETCH(QStringList, userFiles);
    QFETCH(bool, shipped);
    QFETCH(QStringList, captions);
    for (const QString &file : userFiles)
        Write(UserTemplates() + QLatin1Char('/') + file, kVolumeOnly);
    if (!shipped)
        QVERIFY(QDir(harness->AppDir() + QStringLiteral("data/template")).removeRecursively());
    // The menu is built at start, so the window must restart to see the files just written.
    Restart();
    QCOMPARE(Captions(form->T1), captions);
    QVERIFY(harness->errors.isEmpty());
}

void InstalledFoldersTest::choosingAUsersTemplateLoadsIt() {
    Write(UserTemplates() + QStringLiteral("/Mine/soft.ini"), kVolumeOnly);
    Restart();
    // The first item of the Mine submenu is soft.ini; its Hint property holds the full path it
    // loads.
    QAction *item = ItemCaptioned(form->T1, QStringLiteral("Mine"))->menu()->actions().first();
    QCOMPARE(item->property("Hint").toString(), UserTemplates() + QStringLiteral("/Mine/soft.ini"));
    item->trigger();
    QCOMPARE(form->Channels[0].Volume, 80);
    QCOMPARE(harness->Edit(14)->text(), QStringLiteral("80"));
}

void InstalledFoldersTest::makeDefaultWritesTheUsersFileAndTheNextStartReadsIt() {
    // Typing 99 into Edit(15) sets Expression, as the written "Expression=99" line confirms.
    harness->Type(harness->Edit(15), QStringLiteral("99"));
    harness->Trigger("KD1");
    QVERIFY(harness->errors.isEmpty());
    QVERIFY(ReadAll(UserDefault()).contains("Expression=99"));
    // The default goes to the user's config folder, never beside the shipped files.
    QVERIFY(!QFile::exists(harness->AppDir() + QStringLiteral("default.ini")));

    Restart();
    // After the restart, channels 0 and 15 both read 99 from the user's default.
    QCOMPARE(form->Channels[0].Expression, 99);
    QCOMPARE(form->Channels[15].Expression, 99);
    QCOMPARE(harness->Edit(15)->text(), QStringLiteral("99"));
}

void InstalledFoldersTest::configFolderThatCannotBeMadeFailsOnlyWhenWriting() {
    // A plain file where the config folder belongs makes the sonvara folder impossible to create.
    Write(ConfigHome(), "a file where the config folder should be");
    Restart();
    // Starting only reads, so no error appears and Volume keeps its 100.
    QVERIFY(harness->errors.isEmpty());
    QCOMPARE(form->Channels[0].Volume, 100);
    harness->Trigger("KD1");
    QCOMPARE(harness->errors, QStringList{UserDefault() + QStringLiteral(" に書き込めません.")});
    // The failed write leaves the file in the way untouched.
    QCOMPARE(ReadAll(ConfigHome()), QByteArray("a file where the config folder should be"));
}

void InstalledFoldersTest::damagedDefaultLoadsWhatItCanAndLosesNothing() {
    // Unreadable leading bytes, a non-numeric Expression and an unknown section: Volume=77 loads,
    // while Expression keeps its 127.
    const QByteArray damaged(
        "\x89PNG\r\n\x1a\n\xff\xfe garbage\n[Volume]\nVolume=77\nExpression=12x\n"
        "[Mine]\nKeep=this\n");
    Write(UserDefault(), damaged);
    Restart();
    QVERIFY(harness->errors.isEmpty());
    QCOMPARE(form->Channels[0].Volume, 77);
    QCOMPARE(form->Channels[0].Expression, 127);

    harness->Trigger("KD1");
    QVERIFY(harness->errors.isEmpty());
    const QByteArray written = ReadAll(UserDefault());
    // Saving rewrites only the known keys, keeping the foreign bytes and the [Mine] section as
    // they were.
    QVERIFY(written.startsWith("\x89PNG\r\n\x1a\n\xff\xfe garbage\n"));
    QVERIFY(written.contains("[Mine]\nKeep=this\n"));
    QVERIFY(written.contains("Volume=77\n"));
    QVERIFY(written.contains("Expression=127\n"));
}

void InstalledFoldersTest::addedTemplatesGoToTheUsersFolderNeverTheShipped() {
    harness->Type(harness->Edit(15), QStringLiteral("99"));
    // AnswerDialog queues the path the next file dialog returns; KA2 adds the current set-up as a
    // template.
    harness->AnswerDialog(UserTemplates() + QStringLiteral("/loud.ini"));
    harness->Trigger("KA2");
    QCOMPARE(harness->dialogsShown.back().initialDir, UserTemplates());
    QVERIFY(ReadAll(UserTemplates() + QStringLiteral("/loud.ini")).contains("Expression=99"));
    // The new template shows at the top of the user's section as "loud".
    QCOMPARE(Captions(form->T1), (QStringList{kAddItem, "-", "loud", "-"} + kShippedFolders));

    // Even a user who may write there (as root may) leaves the shipped files alone.
    const QString shippedFile =
        harness->AppDir() + QStringLiteral("data/template/Strings/Pizzicato.ini");
    const QByteArray before = ReadAll(shippedFile);
    harness->AnswerDialog(shippedFile);
    harness->Trigger("KA2");
    // The program refuses a shipped path even where the file system would allow the write.
    QCOMPARE(harness->errors, QStringList{shippedFile + QStringLiteral(" に書き込めません.")});
    QCOMPARE(ReadAll(shippedFile), before);
    // 4 counts the add item, a separator, loud and a separator, so the menu is unchanged.
    QCOMPARE(Captions(form->T1).size(), 4 + kShippedFolders.size());
}

void InstalledFoldersTest::settingsFileAtStartOpensAsOpenDoes() {
    ChannelBank channels{};
    channels[0].Map = 1;
    channels[0].Variation = 8;
    channels[0].Program = 24;
    channels[0].Volume = 90;
    channels[3].Volume = 55;
    const QString path = home->path() + QStringLiteral("/song.nn");
    Write(path, SettingsFileBytes(channels));

    // Channel 4 is made current, so the test can see that opening returns to channel 0.
    form->ComboBox1->setCurrentIndex(4);
    form->CurrentChannel = 4;
    harness->ClearTraffic();
    harness->AnswerDialog(path);
    harness->Trigger("Open1");
    // What Open sent through the dialog is the reference that the command-line open must match
    // message for message.
    const QStringList byOpen = harness->Sent();

    Restart();
    harness->ClearTraffic();
    // The relative name given to OpenFromCommandLine resolves against this folder.
    QDir::setCurrent(home->path());
    form->OpenFromCommandLine("song.nn"); // relative to where it was started
    QCOMPARE(harness->Sent(), byOpen);
    QCOMPARE(harness->Sent().first(), kGsResetText);
    QCOMPARE(form->CurrentChannel, 0);
    QCOMPARE(form->Channels[3].Volume, 55);
    // The dialog takes the file's absolute path, so a later Open starts from it.
    QCOMPARE(form->OpenDialog1.fileName, path);
    QVERIFY(harness->messages.isEmpty());
}

void InstalledFoldersTest::settingsFileAtStartThatCannotBeOpenedSaysWhy_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QStringLiteral("missing.nn") << QStringLiteral("ロードできません");
    QTest::newRow("folder") << QStringLiteral("folder.nn") << QStringLiteral("ロードできません");
    QTest::newRow("not a settings file")
        << QStringLiteral("text.nn") << QStringLiteral("このファイルは開けません");
}

void InstalledFoldersTest::settingsFileAtStartThatCannotBeOpenedSaysWhy() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    // folder.nn is a directory and text.nn holds only a header line, so every row finds its case
    // ready.
    QDir().mkpath(home->path() + QStringLiteral("/folder.nn"));
    Write(home->path() + QStringLiteral("/text.nn"), "NN FILE HEADER but no more\n");
    const ChannelBank before = form->Channels;
    harness->ClearTraffic();
    form->OpenFromCommandLine(QFile::encodeName(home->path() + QLatin1Char('/') + name).toStdString());
    QCOMPARE(harness->messages, QStringList{message});
    QVERIFY(harness->errors.isEmpty());
    QVERIFY(harness->Sent().isEmpty());
    // Channels are compared as raw bytes, so a partial load of any field would show.
    for (int index = 0; index < kChannelCount; ++index)
        QCOMPARE(RecordToBytes(form->Channels[index]), RecordToBytes(before[index]));
    // The window runs on: a command still works.
    harness->Trigger("KR2");
    QVERIFY(!harness->Sent().isEmpty());
}

QTEST_MAIN(InstalledFoldersTest)
#include "InstalledFoldersTest.moc"
