// Start-up, the window's layout and menus, sending a whole channel, closing.

#include "tests/support/FormHarness.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QTest>

// Checks the main window right after start-up: what reaches the MIDI port, the fixed geometry and
// menus, how devices are handled when ports fail or are absent, a missing program list,
// SendChannel's exact message stream, and closing. Each test builds its own FormHarness on the
// stack, copies the shipped data and calls Start, so no state carries over between tests. Where a
// test tells the platform to fail an open or removes a data file, it does so before Start so that
// start-up meets the fault. The checks read the harness's recorded sends, platform events, errors
// and questions, along with the form's widgets and channel records.
class StartupTest : public QObject {
    Q_OBJECT
  private slots:
    void startupResetsThenSendsEveryChannelAndFillsTheBank();
    void windowHasTheDesignedSizeAndLayout();
    void menusHoldEveryItem();
    void everyMenuFitsTheMenuBar();
    void deviceMenuListsThePortsAndMarksTheMapper();
    void mapperThatFailsMarksDoNotUseSilently();
    void mapperThatFailsOnceLoadedMarksDoNotUseSilently();
    void noMidiSystemLeavesOnlyTheFixedItems();
    void missingProgramListStopsStartupAfterOneError();
    void sendChannelSendsAllThirtyOneMessagesOnItsChannel();
    void closingWithoutSavingResetsAndClosesThePort();
};

void StartupTest::startupResetsThenSendsEveryChannelAndFillsTheBank() {
    FormHarness harness;
    harness.CopyShippedData();
    TForm1 &form = harness.Start();

    QVERIFY(harness.errors.isEmpty());
    // The module plays what the window shows; ModuleStateTest checks the values.
    const QStringList sent = harness.Sent();
    QCOMPARE(sent.first(), kGsResetText);
    // 1 + 496 is the reset plus 31 messages for each of 16 channels, the same 31 that SendChannel
    // sends in the test below.
    QCOMPARE(sent.size(), 1 + 496);
    // CF 00 is a program change on channel 16, so the channels go out in order and each channel
    // ends with its program.
    QCOMPARE(sent.last(), QStringLiteral("CF 00"));

    QCOMPARE(form.ComboBox1->currentIndex(), 0);
    QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("1 0A")); // the number, then the name
    QCOMPARE(form.Edit18->text(), QStringLiteral("0A"));
    QCOMPARE(TrackNameOf(form.Channels[0]), std::string("0A"));
    // DefaultChannelValues(0) is the expected value for every channel, and only channel 1 gets a
    // track name.
    const TChannelData defaults = DefaultChannelValues(0);
    for (int index = 0; index < kChannelCount; ++index) {
        for (ValueField field : kValueFields)
            QCOMPARE(form.Channels[index].*field, defaults.*field);
        if (index > 0)
            QCOMPARE(TrackNameOf(form.Channels[index]), std::string());
    }
    QVERIFY(form.ProgramReady);
    // The program list fills ComboBox2 with 128 items, and the first one is selected.
    QCOMPARE(form.ComboBox2->count(), 128);
    QCOMPARE(form.ComboBox2->currentIndex(), 0);
    QCOMPARE(form.CurrentChannel, 0);
}

void StartupTest::windowHasTheDesignedSizeAndLayout() {
    FormHarness harness;
    harness.CopyShippedData();
    TForm1 &form = harness.Start();
    QCOMPARE(form.windowTitle(), QStringLiteral("Sonvara"));
    // The designed 425 x 490 and the part settings' group right of it.
    QCOMPARE(form.centralWidget()->size(), QSize(569, 490));
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    // With minimum and maximum sizes equal and no maximize button, the window cannot be resized.
    QCOMPARE(form.minimumSize(), form.maximumSize());

    struct Placement {
        const char *name;
        QRect geometry;
    };
    // geometry() is relative to each widget's parent, so the edits, bars and panels are given in
    // their group's coordinates, not the window's.
    const Placement placements[] = {
        {"ComboBox1", {56, 0, 73, 20}},     {"Edit18", {264, 0, 49, 20}},
        {"GroupBox1", {0, 32, 137, 169}},   {"GroupBox2", {144, 32, 137, 169}},
        {"GroupBox3", {288, 32, 137, 169}}, {"GroupBox5", {0, 200, 137, 145}},
        {"GroupBox6", {144, 200, 137, 145}}, {"GroupBox7", {288, 200, 137, 145}},
        {"GroupBox4", {0, 344, 425, 145}},  {"GroupBox8", {432, 32, 137, 457}},
        {"Edit1", {8, 32, 121, 20}},
        {"TrackBar1", {8, 48, 121, 17}},    {"Edit6", {8, 128, 121, 20}},
        {"Edit15", {8, 96, 121, 20}},       {"TrackBar15", {8, 120, 121, 17}},
        {"Edit10", {24, 40, 57, 20}},       {"UpDown1", {81, 40, 15, 20}},
        {"Edit5", {24, 88, 129, 20}},       {"TrackBar5", {24, 104, 129, 17}},
        {"Panel1", {176, 24, 33, 113}},     {"Panel6", {192, 24, 25, 65}},
        {"Panel10", {368, 24, 33, 113}},    {"Panel12", {352, 24, 25, 65}},
    };
    for (const Placement &placement : placements) {
        auto *widget = form.findChild<QWidget *>(QString::fromLatin1(placement.name));
        QVERIFY2(widget, placement.name);
        QCOMPARE(widget->geometry(), placement.geometry);
    }

    // The tag is the number held by the edit's row; a missing row reads as 0.
    struct Pair {
        int number;
        int tag;
        int minimum;
        int maximum;
        int initial;
    };
    // Tags match the data sent below: NRPN LSBs 08 09 0A 20 21 63 64 66 are 8, 9, 10, 32, 33, 99,
    // 100, 102, and controllers 7, 11, 91, 93 are B5 07, 0B, 5B, 5D. Edit 5's tag 0 passes either
    // way.
    const Pair pairs[] = {{1, 8, -64, 63, 0},   {2, 9, -64, 63, 0},   {3, 10, -64, 63, 0},
                          {4, 32, -64, 63, 0},  {6, 33, -64, 63, 0},  {7, 99, -64, 63, 0},
                          {8, 100, -64, 63, 0}, {9, 102, -64, 63, 0}, {14, 7, 0, 127, 100},
                          {15, 11, 0, 127, 127}, {16, 91, 0, 127, 40}, {17, 93, 0, 127, 0},
                          {5, 0, 0, 127, 127}};
    for (const Pair &pair : pairs) {
        const PartParameter *row = harness.RowOf(harness.Edit(pair.number));
        QCOMPARE(row ? row->number : 0, pair.tag);
        QCOMPARE(harness.Edit(pair.number)->text(), QString::number(pair.initial));
        QCOMPARE(harness.Bar(pair.number)->minimum(), pair.minimum);
        QCOMPARE(harness.Bar(pair.number)->maximum(), pair.maximum);
        QCOMPARE(harness.Bar(pair.number)->value(), pair.initial);
    }
}

// The window keeps its designed width, so a menu that does not fit would go
// behind the bar's overflow arrow.
void StartupTest::everyMenuFitsTheMenuBar() {
    FormHarness harness;
    harness.CopyShippedData();
    TForm1 &form = harness.Start();
    form.show();
    // Menu geometry is valid only after the window is shown and laid out, which is why the test
    // waits for it to be exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QMenuBar *bar = form.menuBar();
    for (QAction *menu : bar->actions())
        QVERIFY2(bar->rect().contains(bar->actionGeometry(menu)), qPrintable(menu->text()));
}

void StartupTest::menusHoldEveryItem() {
    FormHarness harness;
    harness.CopyShippedData();
    TForm1 &form = harness.Start();
    struct Item {
        const char *name;
        const char *caption;
    };
    const Item items[] = {
        {"New1", "新規作成(&N)"},
        {"Open1", "開く(&O)..."},
        {"Save1", "上書き保存(&S)"},
        {"SaveAs1", "名前をつけて保存(&A)..."},
        {"Exit1", "終了(&X)"},
        {"EditMenu1", "編集(&E)"},
        {"Undo1", "元に戻す(&U)"},
        {"Redo1", "やり直し(&R)"},
        {"CopyChannel1", "ﾁｬﾈﾙをｺﾋﾟｰ"},
        {"PasteChannel1", "ﾁｬﾈﾙに貼り付け"},
        {"SwapChannel1", "ﾁｬﾈﾙと入れ替え"},
        {"SwapWith1", "ﾁｬﾈﾙ1 と入れ替え"},
        {"SwapWith16", "ﾁｬﾈﾙ16 と入れ替え"},
        {"K1", "使用しない"},
        {"MIDI1", "MIDIﾏｯﾊﾟｰ"},
        {"GMSYstemM1", "GM System(&M)"},
        {"GSResetS1", "GS Reset(&S)"},
        {"SC88Mode111", "SC-88 Mode-1(&1)"},
        {"SC88Mode221", "SC-88 Mode-2(&2)"},
        {"K2", "現在のﾁｬﾈﾙをﾃﾞﾌｫﾙﾄに戻す(&D)"},
        {"KR2", "現在のﾁｬﾈﾙのﾃﾞｰﾀ再送信(&R)"},
        {"KA1", "全ﾁｬﾈﾙのﾃﾞｰﾀ再送信(&A)"},
        {"KA2", "ﾃﾝﾌﾟﾚｰﾄに追加(&A)..."},
        {"KD1", "現在の設定をﾃﾞﾌｫﾙﾄにする(&D)"},
        {"Help2", "ﾍﾙﾌﾟ(&H)"},
        {"About1", "ﾊﾞｰｼﾞｮﾝ情報(&A)..."},
    };
    for (const Item &item : items) {
        auto *action = form.findChild<QAction *>(QString::fromLatin1(item.name));
        QVERIFY2(action, item.name);
        // fromUtf8 turns the narrow UTF-8 literal into a QString so it can be compared with
        // text().
        QCOMPARE(action->text(), QString::fromUtf8(item.caption));
    }
    // Redo expects two shortcuts in this order, since shortcuts() compares the whole list.
    const std::pair<const char *, QList<QKeySequence>> shortcuts[] = {
        {"K2", {QKeySequence(QStringLiteral("Ctrl+R"))}},
        {"Undo1", {QKeySequence(QStringLiteral("Ctrl+Z"))}},
        {"Redo1", {QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}},
        {"CopyChannel1", {QKeySequence(QStringLiteral("Ctrl+C"))}},
        {"PasteChannel1", {QKeySequence(QStringLiteral("Ctrl+V"))}},
    };
    for (const auto &[name, keys] : shortcuts)
        QCOMPARE(form.findChild<QAction *>(QString::fromLatin1(name))->shortcuts(), keys);

    QStringList bar;
    for (QAction *menu : form.menuBar()->actions())
        bar.append(menu->text());
    QCOMPARE(bar, (QStringList{QStringLiteral("ﾌｧｲﾙ(&F)"), QStringLiteral("編集(&E)"),
                               QStringLiteral("MIDIﾃﾞﾊﾞｲｽ(&M)"),
                               QStringLiteral("ﾘｾｯﾄ(&R)"), QStringLiteral("ﾃﾝﾌﾟﾚｰﾄ(&T)"),
                               QStringLiteral("設定(&S)"), QStringLiteral("ﾍﾙﾌﾟ(&H)")}));
}

void StartupTest::deviceMenuListsThePortsAndMarksTheMapper() {
    FormHarness harness({"Port A", "Port B"});
    harness.CopyShippedData();
    TForm1 &form = harness.Start();
    const QList<QAction *> items = form.KMIDI1->actions();
    // 6 is three fixed items (K1, MIDI1 and the MIDI In submenu), a separator and the two ports;
    // with no ports the menu drops to 4.
    QCOMPARE(items.size(), 6);
    QCOMPARE(items[0], form.K1);
    QCOMPARE(items[1], form.MIDI1);
    QCOMPARE(items[2], form.MIDIIn1->menuAction());
    QVERIFY(items[3]->isSeparator());
    QCOMPARE(items[4]->text(), QStringLiteral("Port A"));
    QVERIFY(form.MIDI1->isChecked());
    QVERIFY(form.MidiOut->IsOpen());
    QCOMPARE(harness.platform.Events().front().kind, RecordedEvent::Kind::Open);
    QCOMPARE(harness.platform.Events().front().device, -1);
    harness.ClearTraffic();
    // Choosing Port B opens device 1, and that open is the third event recorded after
    // ClearTraffic.
    items[5]->trigger();
    QCOMPARE(harness.platform.Events().at(2).kind, RecordedEvent::Kind::Open);
    QCOMPARE(harness.platform.Events().at(2).device, 1);
}

void StartupTest::mapperThatFailsMarksDoNotUseSilently() {
    FormHarness harness;
    harness.CopyShippedData();
    // FailOpen is set before Start so that start-up's first open fails.
    harness.platform.FailOpen(kDefaultDevice);
    TForm1 &form = harness.Start();
    // A failed open falls back to K1 without a message or an error, and nothing is sent.
    QVERIFY(form.K1->isChecked());
    QVERIFY(!form.MidiOut->IsOpen());
    QVERIFY(harness.messages.isEmpty());
    QVERIFY(harness.errors.isEmpty());
    QVERIFY(harness.Sent().isEmpty());
}

// The built-in synthesizer opens at once and may find only later that its
// soundfont does not load: the window ends as if the open had failed.
void StartupTest::mapperThatFailsOnceLoadedMarksDoNotUseSilently() {
    FormHarness harness;
    harness.CopyShippedData();
    harness.platform.FailLater(kDefaultDevice);
    TForm1 &form = harness.Start();
    // The failure arrives after start-up, so the test polls for K1 to become checked.
    QTRY_VERIFY(form.K1->isChecked());
    QVERIFY(!form.MidiOut->IsOpen());
    // No ports are left open, so the late failure also closed the port.
    QCOMPARE(harness.platform.OpenPorts(), 0);
    QVERIFY(harness.messages.isEmpty());
    QVERIFY(harness.errors.isEmpty());
}

void StartupTest::noMidiSystemLeavesOnlyTheFixedItems() {
    // An explicit empty port list, unlike the default constructor used elsewhere.
    FormHarness harness(std::vector<std::string>{});
    harness.CopyShippedData();
    harness.platform.FailOpen(kDefaultDevice);
    TForm1 &form = harness.Start();
    QCOMPARE(form.KMIDI1->actions().size(), 4);
    QVERIFY(form.K1->isChecked());
    // Every send goes nowhere without an error.
    harness.Type(harness.Edit(1), QStringLiteral("5"));
    harness.Trigger("KA1");
    harness.Trigger("GSResetS1");
    QVERIFY(harness.errors.isEmpty());
    QVERIFY(harness.Sent().isEmpty());
}

void StartupTest::missingProgramListStopsStartupAfterOneError() {
    FormHarness harness;
    harness.CopyShippedData();
    // The file is removed before Start so start-up cannot find it.
    harness.RemoveFile(QStringLiteral("data/program.dat"));
    TForm1 &form = harness.Start();
    // There is exactly one error, giving the full path under AppDir.
    QCOMPARE(harness.errors,
             QStringList{QStringLiteral("ﾌｧｲﾙ %1data/program.dat は開けません.").arg(harness.AppDir())});
    QVERIFY(!form.ProgramReady);
    QVERIFY(!form.MidiOut->IsOpen());
    // No platform events means the port was never opened.
    QVERIFY(harness.platform.Events().empty());
    QCOMPARE(form.KMIDI1->actions().size(), 4);
    QCOMPARE(form.T1->actions().size(), 2);
    // Edit 14 keeps its designed 100 while every record's Volume stays 0, so the defaults were
    // never loaded into the records.
    QCOMPARE(harness.Edit(14)->text(), QStringLiteral("100"));
    QCOMPARE(form.Edit18->text(), QString());
    for (const TChannelData &record : form.Channels)
        QCOMPARE(record.Volume, 0);
}

void StartupTest::sendChannelSendsAllThirtyOneMessagesOnItsChannel() {
    FormHarness harness;
    harness.CopyShippedData();
    TForm1 &form = harness.Start();
    // The selected channel (index 2) differs from the one sent (5), which shows that SendChannel
    // uses its argument and leaves the selection alone.
    form.ComboBox1->setCurrentIndex(2);
    form.CurrentChannel = 2;
    form.Channels[5] = DefaultChannelValues(5);
    // -64 and 63 are the extremes: adding 64 gives data bytes 0x00 and 0x7F, while an unchanged 0
    // goes out as 0x40.
    form.Channels[5].VibRate = -64;
    form.Channels[5].Release = 63;
    harness.ClearTraffic();

    form.SendChannel(5);

    QStringList expected;
    // Each NRPN is sent as MSB 01 on CC 99 (0x63), the LSB on CC 98 (0x62), then data entry on CC
    // 6.
    const char *lsbs[] = {"08", "09", "0A", "20", "21", "63", "64", "66"};
    for (const char *lsb : lsbs) {
        const bool rate = QByteArray(lsb) == "08";
        const bool release = QByteArray(lsb) == "66";
        expected << QStringLiteral("B5 63 01") << QStringLiteral("B5 62 %1").arg(QString::fromLatin1(lsb))
                 << QStringLiteral("B5 06 %1").arg(rate ? "00" : release ? "7F" : "40");
    }
    // Then come volume 0x64 = 100, CC 11 at 0x7F = 127, CC 91 at 0x28 = 40, CC 93 at 0, bank
    // select MSB and LSB 0, and finally the program change.
    expected << QStringLiteral("B5 07 64") << QStringLiteral("B5 0B 7F") << QStringLiteral("B5 5B 28")
             << QStringLiteral("B5 5D 00") << QStringLiteral("B5 00 00") << QStringLiteral("B5 20 00")
             << QStringLiteral("C5 00");
    QCOMPARE(harness.Sent(), expected);
    QCOMPARE(form.CurrentChannel, 2);
}

void StartupTest::closingWithoutSavingResetsAndClosesThePort() {
    FormHarness harness;
    harness.CopyShippedData();
    TForm1 &form = harness.Start();
    form.show();
    harness.Type(harness.Edit(1), QStringLiteral("9")); // an unsaved change
    harness.ClearTraffic();
    // The queued answer is used by the one save question that Exit asks.
    harness.saveAnswers.push_back(SaveAnswer::Discard);
    harness.Trigger("Exit1");
    QVERIFY(!form.isVisible());
    QCOMPARE(harness.saveQuestions.size(), 1);
    QVERIFY(harness.messages.isEmpty());
    const auto &events = harness.platform.Events();
    // Only a reset and a close reach the platform on exit, so no channel data is sent after
    // ClearTraffic.
    QCOMPARE(events.size(), std::size_t{2});
    QCOMPARE(events[0].kind, RecordedEvent::Kind::Reset);
    QCOMPARE(events[1].kind, RecordedEvent::Kind::Close);
    QVERIFY(!form.MidiOut->IsOpen());
}

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
