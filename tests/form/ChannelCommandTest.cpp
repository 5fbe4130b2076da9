// Switching channels, New, back to the default, make default, send again.

#include "tests/support/FormHarness.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

namespace {

// setCurrentIndex changes the selection but does not emit activated, which Qt emits only for a
// user's choice. Emitting it here drives the same handler a user's pick would.
void PickChannel(TForm1 &form, int index) {
    form.ComboBox1->setCurrentIndex(index);
    emit form.ComboBox1->activated(index);
}

} // namespace

// Each private slot is one test. QtTest calls init before and cleanup after every one, and a slot
// ending in _data supplies the rows for the slot of the same name.
class ChannelCommandTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void switchingStoresTheOldChannelAndSendsOnlyDifferences();
    void switchingAwayFromAnEmptyFieldStaysOnTheOldChannel();
    void resendingAfterAFailedSwitchKeepsTheEditedChannel_data();
    void resendingAfterAFailedSwitchKeepsTheEditedChannel();
    void nameReadFromAFileKeepsItsBytesUntilEdited_data();
    void nameReadFromAFileKeepsItsBytesUntilEdited();
    void newResetsAndStartsOverOnChannelZero();
    void ctrlRSendsChangedValuesThenBankAndProgram();
    void sendCurrentAgainSendsWhatWasJustTyped();
    void sendAllAgainSendsEveryChannelInOrder();
    void makeDefaultIsWhatStartupAndNewLoad();
    void makeDefaultThatCannotWriteShowsTheErrorAndKeepsTheFile();

  private:
    // A new harness for each test; form points into it and is left dangling once cleanup resets
    // harness.
    std::unique_ptr<FormHarness> harness;
    TForm1 *form = nullptr;
};

// Shipped data is copied before Start, so the form starts from it. Start-up traffic is cleared, so
// each test sees only what it causes.
void ChannelCommandTest::init() {
    harness = std::make_unique<FormHarness>();
    harness->CopyShippedData();
    form = &harness->Start();
    harness->ClearTraffic();
}

void ChannelCommandTest::cleanup() { harness.reset(); }

void ChannelCommandTest::switchingStoresTheOldChannelAndSendsOnlyDifferences() {
    // Channel 0 is edited through the controls and channel 3's record directly. ClearTraffic then
    // drops whatever the typing sent, so Sent holds only the switch.
    harness->Type(harness->Edit(2), QStringLiteral("5"));
    form->Edit18->setText(QStringLiteral("Bass"));
    form->Channels[3].VibDepth = 0;
    form->Channels[3].Volume = 90;
    harness->ClearTraffic();

    PickChannel(*form, 3);

    // The controls were stored into channel 0. Only the values where channel 3 differs from what
    // was shown go out, on channel index 3; for example, Volume 90 goes out as 5A. The name field
    // shows channel 3's empty name.
    QCOMPARE(form->Channels[0].VibDepth, 5);
    QCOMPARE(TrackNameOf(form->Channels[0]), std::string("Bass"));
    QCOMPARE(form->CurrentChannel, 3);
    QCOMPARE(harness->Sent(), (QStringList{"B3 63 01", "B3 62 09", "B3 06 40", "B3 07 5A"}));
    QCOMPARE(form->Edit18->text(), QString());
}

void ChannelCommandTest::switchingAwayFromAnEmptyFieldStaysOnTheOldChannel() {
    // An empty field cannot convert, so the switch stops with the conversion error before anything
    // is sent.
    harness->Edit(16)->clear();
    PickChannel(*form, 4);
    QCOMPARE(harness->errors, QStringList{QStringLiteral("'' は整数ではありません.")});
    // The selector names the channel that the controls still edit.
    QCOMPARE(form->ComboBox1->currentIndex(), 0);
    QCOMPARE(form->CurrentChannel, 0);
    QCOMPARE(harness->Edit(16)->text(), QString());
    QVERIFY(harness->Sent().isEmpty());

    // The next switch stores the controls into the channel being left again.
    harness->Type(harness->Edit(16), QStringLiteral("50"));
    PickChannel(*form, 5);
    QCOMPARE(form->Channels[0].Reverb, 50);
    QCOMPARE(form->Channels[4].Reverb, 40);
    QCOMPARE(form->CurrentChannel, 5);
    QCOMPARE(form->ComboBox1->currentIndex(), 5);
}

void ChannelCommandTest::resendingAfterAFailedSwitchKeepsTheEditedChannel_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("messages");
    QTest::newRow("send current again") << "KR2" << 31;
    QTest::newRow("send all again") << "KA1" << 496;
}

void ChannelCommandTest::resendingAfterAFailedSwitchKeepsTheEditedChannel() {
    QFETCH(QString, command);
    QFETCH(int, messages);
    // Channel index 4's Reverb is set to a value of its own, so the later check can tell that its
    // record was never overwritten.
    form->Channels[4].Reverb = 10;
    harness->Edit(16)->clear();
    PickChannel(*form, 4); // fails half-way
    harness->Type(harness->Edit(16), QStringLiteral("60"));
    harness->ClearTraffic();
    // Either command must first store the controls into channel 0, the channel still shown, and
    // then send 31 messages per channel.
    harness->Trigger(command.toLatin1().constData());
    QCOMPARE(harness->Sent().size(), messages);
    QCOMPARE(form->Channels[0].Reverb, 60);

    // Edits go on where they were, and the next switch keeps channel 5's record.
    harness->ClearTraffic();
    harness->Type(harness->Edit(17), QStringLiteral("3"));
    QCOMPARE(harness->Sent(), QStringList{"B0 5D 03"});
    PickChannel(*form, 4);
    // Had the failed switch moved the edited channel, channel index 4 would hold the typed 60 or
    // 3. It keeps 10, and the switch shows that value in the field.
    QCOMPARE(form->Channels[4].Reverb, 10);
    QCOMPARE(form->Channels[0].Chorus, 3);
    QCOMPARE(harness->Edit(16)->text(), QStringLiteral("10"));
}

void ChannelCommandTest::nameReadFromAFileKeepsItsBytesUntilEdited_data() {
    QTest::addColumn<QByteArray>("bytes");
    // Each row is a name as raw bytes, set straight into the record.
    QTest::newRow("80") << QByteArray("\x80");
    QTest::newRow("A0") << QByteArray("Pad\xA0");
    QTest::newRow("FD") << QByteArray("\xFD\xFE\xFF");
    QTest::newRow("ED 40, an IBM kanji by its NEC code") << QByteArray("\xED\x40");
    QTest::newRow("lead byte at the end") << QByteArray("Bass\x81");
    QTest::newRow("lead byte and no trail byte") << QByteArray("\x81\x20X");
    QTest::newRow("plain kana") << QByteArray("\xB7\xB0");
}

void ChannelCommandTest::nameReadFromAFileKeepsItsBytesUntilEdited() {
    QFETCH(QByteArray, bytes);
    SetTrackName(form->Channels[3], bytes.toStdString());
    // Showing the name and storing it back on the next switch must leave the bytes exactly as they
    // were, since the field was not edited.
    PickChannel(*form, 3);
    PickChannel(*form, 4);
    QCOMPARE(QByteArray::fromStdString(TrackNameOf(form->Channels[3])), bytes);

    // Edited, the name is what the edit shows, in Shift-JIS.
    PickChannel(*form, 3);
    // Once the field has new text, storing takes that text, and no conversion error is raised.
    form->Edit18->setText(QStringLiteral("Lead"));
    harness->Trigger("KR2");
    QCOMPARE(TrackNameOf(form->Channels[3]), std::string("Lead"));
    QVERIFY(harness->errors.isEmpty());
}

void ChannelCommandTest::newResetsAndStartsOverOnChannelZero() {
    form->Channels[2].Chorus = 99;
    // Channel 7's name is set so the test can show that New keeps names. Edit(7) differs from the
    // defaults, so New has a difference to send on channel 0.
    SetTrackName(form->Channels[7], "Keep");
    PickChannel(*form, 6);
    harness->Type(harness->Edit(7), QStringLiteral("20")); // different from the defaults
    harness->ClearTraffic();

    harness->Trigger("New1");

    const QStringList sent = harness->Sent();
    // kGsResetText goes first. Showing channel 0 then sends 3 messages, and every channel is sent
    // whole: 4 + 496 in all.
    QCOMPARE(sent.first(), kGsResetText);
    // What showing channel 0 changes, on channel 0; then every channel whole.
    QCOMPARE(sent.mid(1, 3), (QStringList{"B0 63 01", "B0 62 63", "B0 06 40"}));
    QCOMPARE(sent.size(), 4 + 496);
    QCOMPARE(form->ComboBox1->currentIndex(), 0);
    QCOMPARE(form->CurrentChannel, 0);
    QCOMPARE(form->Edit18->text(), QStringLiteral("0A"));
    // Values are reset, so channel 2's Chorus is back to 0, while channel 7's name survives New.
    QCOMPARE(form->Channels[2].Chorus, 0);
    QCOMPARE(TrackNameOf(form->Channels[7]), std::string("Keep"));

    harness->ClearTraffic();
    harness->Type(harness->Edit(17), QStringLiteral("3"));
    // After New the controls edit channel 0, so a change goes out on channel 0's status.
    QCOMPARE(harness->Sent(), QStringList{"B0 5D 03"});
}

void ChannelCommandTest::ctrlRSendsChangedValuesThenBankAndProgram() {
    PickChannel(*form, 3);
    harness->Type(harness->Edit(1), QStringLiteral("9"));
    form->Edit18->setText(QStringLiteral("typed"));
    harness->ClearTraffic();

    // Ctrl+R reaches the form's shortcut only while the window is active, so the form is shown and
    // waited for first.
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTest::keyClick(form, Qt::Key_R, Qt::ControlModifier);

    // Edit(1) returns to its stored value, so its three messages go out first, then bank and
    // program. The name field is left as typed and is stored.
    QCOMPARE(harness->Sent(), (QStringList{"B3 63 01", "B3 62 08", "B3 06 40", "B3 00 00", "B3 20 00", "C3 00"}));
    // The values come back from the file; the typed name is kept.
    QCOMPARE(form->Edit18->text(), QStringLiteral("typed"));
    QCOMPARE(TrackNameOf(form->Channels[3]), std::string("typed"));
    QCOMPARE(harness->Edit(1)->text(), QStringLiteral("0"));
}

void ChannelCommandTest::sendCurrentAgainSendsWhatWasJustTyped() {
    PickChannel(*form, 2);
    // 77 is 4D in hex, which must appear among the 31 messages.
    harness->Type(harness->Edit(15), QStringLiteral("77"));
    harness->ClearTraffic();
    harness->Trigger("KR2");
    const QStringList sent = harness->Sent();
    QCOMPARE(sent.size(), 31);
    QVERIFY(sent.contains(QStringLiteral("B2 0B 4D")));
    // The second character of each message is the low digit of its status byte, here the channel
    // index 2.
    for (const QString &message : sent)
        QVERIFY(message.at(1) == QLatin1Char('2'));
}

void ChannelCommandTest::sendAllAgainSendsEveryChannelInOrder() {
    PickChannel(*form, 7);
    harness->ClearTraffic();
    harness->Trigger("KA1");
    const QStringList sent = harness->Sent();
    QCOMPARE(sent.size(), 496);
    // Messages come in channel order, 31 per channel, each group carrying its own channel's status
    // digit; the channel being edited stays 7.
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const QString status = QString::number(channel, 16).toUpper();
        for (int message = 0; message < 31; ++message)
            QCOMPARE(sent[channel * 31 + message].at(1), status.at(0));
    }
    QCOMPARE(form->CurrentChannel, 7);
}

void ChannelCommandTest::makeDefaultIsWhatStartupAndNewLoad() {
    harness->Edit(1)->setText(QStringLiteral("-64")); // pasted: a lone "-" would not convert
    harness->Type(harness->Edit(14), QStringLiteral("90"));
    // Index 24 becomes Program 24, which the restart must bring back.
    form->ComboBox2->setCurrentIndex(24);
    // KD1 writes default.ini into the app folder.
    harness->Trigger("KD1");
    QVERIFY(harness->errors.isEmpty());
    QVERIFY(QFile::exists(harness->AppDir() + QStringLiteral("default.ini")));

    // Quit, start again, New: channel 1 has the values just made default.
    form->close();
    // Closing and destroying the form and then starting again makes the new form read default.ini
    // as at start-up.
    harness->form.reset();
    form = &harness->Start();
    harness->Trigger("New1");
    QCOMPARE(form->Channels[0].VibRate, -64);
    QCOMPARE(form->Channels[0].Volume, 90);
    QCOMPARE(form->Channels[0].Program, 24);
    QCOMPARE(form->ComboBox2->currentIndex(), 24);
    QCOMPARE(TrackNameOf(form->Channels[0]), std::string("0A"));
    // Channel 9 has the value too, so New applies the default to every channel, not only the
    // channel it was made from.
    QCOMPARE(form->Channels[9].VibRate, -64);
}

void ChannelCommandTest::makeDefaultThatCannotWriteShowsTheErrorAndKeepsTheFile() {
    // A folder in the file's place cannot be replaced, whoever runs the test.
    QVERIFY(QDir(harness->AppDir()).mkdir(QStringLiteral("default.ini")));
    harness->Type(harness->Edit(14), QStringLiteral("80"));
    // Writing default.ini must fail, with a message naming the full path.
    harness->Trigger("KD1");
    QCOMPARE(harness->errors,
             QStringList{QStringLiteral("%1default.ini に書き込めません.").arg(harness->AppDir())});
    QVERIFY(QFileInfo(harness->AppDir() + QStringLiteral("default.ini")).isDir());
    // No file, hidden or not, is left in the app folder, so the failed write leaves nothing beside
    // the folder.
    QCOMPARE(QDir(harness->AppDir()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

QTEST_MAIN(ChannelCommandTest)
#include "ChannelCommandTest.moc"
