// After start-up, New, Open and a change of device, the module plays what the
// window shows: everything that reached the port, played into a model of the
// module, equals a full resend of the channels as shown.

#include "files/SettingsFile.h"
#include "tests/support/FormHarness.h"
#include "tests/support/ModuleModel.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <fstream>

namespace {

// Values that no GS Reset gives, so that a channel left unsent shows.
const QByteArray kDefaultIni = "[Filter]\r\nCutoff=-10\r\n[Program]\r\nProgram=5\r\n"
                               "[Volume]\r\nVolume=90\r\n[Effect]\r\nReverb=20\r\n";

// Sixteen channels that differ from each other and from the defaults.
ChannelBank FileChannels() {
    ChannelBank bank{};
    for (int channel = 0; channel < kChannelCount; ++channel) {
        TChannelData &record = bank[channel];
        record = DefaultChannelValues(channel);
        record.Volume = 64 + channel;
        record.Attack = channel - 8;
        record.Chorus = 3 * channel;
        record.Program = channel;
    }
    bank[0].Map = 1;
    bank[0].Variation = 126; // a CM-64 bank on channel 1
    return bank;
}

QString WriteSong(const FormHarness &harness) {
    const QString path = harness.AppDir() + QStringLiteral("song.nn");
    std::ofstream file(path.toStdString(), std::ios::binary);
    WriteSettingsFile(file, FileChannels());
    return path;
}

void PickChannel(TForm1 &form, int index) {
    form.ComboBox1->setCurrentIndex(index);
    emit form.ComboBox1->activated(index);
}

} // namespace

class ModuleStateTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void moduleFollowsTheWindow_data();
    void moduleFollowsTheWindow();
    void openSendsTheResetAndChannelOneFirst();

  private:
    std::unique_ptr<FormHarness> harness;
};

void ModuleStateTest::init() {
    harness = std::make_unique<FormHarness>();
    harness->CopyShippedData();
    harness->WriteFile(QStringLiteral("default.ini"), kDefaultIni);
}

void ModuleStateTest::cleanup() {
    harness.reset();
}

void ModuleStateTest::moduleFollowsTheWindow_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("start") << "start";
    QTest::newRow("new") << "new";
    QTest::newRow("open") << "open";
    QTest::newRow("device") << "device";
    QTest::newRow("same device again") << "same device";
}

void ModuleStateTest::moduleFollowsTheWindow() {
    QFETCH(QString, action);
    TForm1 &form = harness->Start();
    // Edits on two channels that New and Open must wipe out.
    harness->Type(harness->Edit(16), QStringLiteral("99"));
    PickChannel(form, 6);
    harness->Type(harness->Edit(1), QStringLiteral("30"));

    if (action == "new") {
        harness->Trigger("New1");
    } else if (action == "open") {
        harness->AnswerDialog(WriteSong(*harness));
        harness->Trigger("Open1");
        QCOMPARE(harness->messages, QStringList());
    } else if (action == "device") {
        form.findChild<QAction *>(QStringLiteral("Device1"))->trigger();
    } else if (action == "same device") {
        harness->Trigger("MIDI1");
    }
    QVERIFY(harness->errors.isEmpty());

    ModuleModel module;
    module.Play(harness->platform.Events());
    const ModuleModel expected = ModuleAfterSetUp(form.ShownSetUp());
    QVERIFY2(module == expected, module.Difference(expected).c_str());
}

void ModuleStateTest::openSendsTheResetAndChannelOneFirst() {
    harness->Start();
    harness->ClearTraffic();
    harness->AnswerDialog(WriteSong(*harness));
    harness->Trigger("Open1");
    // The reset, channel 1 shown (what changed on it) with its bank and
    // program, then every channel whole, channel 1 first.
    const QStringList sent = harness->Sent();
    const qsizetype setUp = sent.size() - kChannelCount * 31;
    QCOMPARE(sent.first(), kGsResetText);
    QVERIFY(setUp > 4);
    QCOMPARE(sent.mid(setUp - 3, 6),
             (QStringList{"B0 00 7E", "B0 20 01", "C0 00", "B0 63 01", "B0 62 08", "B0 06 40"}));
    QCOMPARE(sent.last(), QStringLiteral("CF 0F"));
    QCOMPARE(sent.count(kGsResetText), 1);
}

QTEST_MAIN(ModuleStateTest)
#include "ModuleStateTest.moc"
