// The Program group: which list is shown, what a change sends, and the map
// and variation pop-up menus.

#include "ui/widgets/ColumnMenu.h"
#include "tests/support/FormHarness.h"
#include "core/ShiftJis.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

// Each record is 16 bytes: the variation, the map, the program, a zero byte, then "Tone" padded
// with zero bytes to 12. Variations run from 0 to count - 1 and all share one map and program. For
// example, count 17 gives variations 0 to 16, all for map 0 and program 0 when the columns test
// calls it.
QByteArray ToneRecords(int count, int map, int program) {
    QByteArray bytes;
    for (int variation = 0; variation < count; ++variation) {
        bytes.append(static_cast<char>(variation));
        bytes.append(static_cast<char>(map));
        bytes.append(static_cast<char>(program));
        bytes.append('\0');
        bytes.append(QByteArray("Tone").leftJustified(12, '\0'));
    }
    return bytes;
}

// Lines are numbered from 0, so with prefix "program.dat " the fourth line, index 3, reads
// "program.dat 3". The list tests compare exactly that text with itemText(3).
QByteArray Lines(int count, const QByteArray &prefix) {
    QByteArray bytes;
    for (int line = 0; line < count; ++line)
        bytes += prefix + QByteArray::number(line) + "\r\n";
    return bytes;
}

// Uses the same 16-byte layout as ToneRecords, but for one record with its own name. Every name
// passed here is shorter than 12 bytes, so each record stays 16 bytes long.
QByteArray ToneRecord(int variation, int map, int program, const QByteArray &name) {
    return QByteArray(1, static_cast<char>(variation)) + static_cast<char>(map) +
           static_cast<char>(program) + '\0' + name.leftJustified(12, '\0');
}

// "001 <name> 1" up to "128 <name> 128", numbered as the shipped lists are.
QByteArray NumberedLines(const QByteArray &name) {
    // Number 3 becomes "003 capital 3", the text at index 2 of the list, so index 2 is program 2.
    QByteArray bytes;
    for (int number = 1; number <= 128; ++number)
        bytes += QByteArray::number(number).rightJustified(3, '0') + ' ' + name + ' ' +
                 QByteArray::number(number) + "\r\n";
    return bytes;
}

// The window started over lists whose lines name their file, so that a test
// sees which file is shown (no tone has a name of its own), on `channel`.
TForm1 &StartOnMarkedLists(FormHarness &harness, int channel) {
    // The shipped data is copied first, so the six marked list files written next replace the
    // shipped ones. The empty tones.dat leaves the catalogue without records.
    harness.CopyShippedData();
    for (const char *name : {"program", "cm-64pcm", "cm-64la", "0-drum", "1-drum", "2-drum"})
        harness.WriteFile(QStringLiteral("data/%1.dat").arg(QLatin1String(name)),
                          Lines(128, QByteArray(name) + ".dat "));
    harness.WriteFile(QStringLiteral("data/tones.dat"), {});
    TForm1 &form = harness.Start();
    // setCurrentIndex alone never emits activated, which Qt sends only on a user's pick. Emitting
    // it by hand runs the form's channel handler as a click would.
    form.ComboBox1->setCurrentIndex(channel);
    emit form.ComboBox1->activated(channel);
    return form;
}

// Scans the items in order and skips separators, whose tag is not checked. It returns the first
// match, or -1 when no item has the tag, so callers that may miss check for a result >= 0 before
// calling Choose.
int ItemWithTag(const ColumnMenu *menu, int tag) {
    for (int index = 0; index < menu->Count(); ++index)
        if (!menu->ItemAt(index).separator && menu->ItemAt(index).tag == tag)
            return index;
    return -1;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the rows for the slot of
// the same name. Each test builds its own FormHarness, so no state is carried from one test to the
// next.
class ProgramTest : public QObject {
    Q_OBJECT
  private slots:
    void pickingAProgramSendsBankAndProgramAndRefillsTheVariations();
    void listFollowsChannelAndBank_data();
    void listFollowsChannelAndBank();
    void rhythmPartDecidesTheList_data();
    void rhythmPartDecidesTheList();
    void aVariationListsItsOwnToneNames_data();
    void aVariationListsItsOwnToneNames();
    void cm64BankLeavesTheVariationMenuEmptyUnlessShown();
    void bankOutsideTheDataRangeSendsNothing_data();
    void bankOutsideTheDataRangeSendsNothing();
    void mapItem126RunsTheHandlerTwice();
    void mapItemDoesNothingForCm64OnTheDrumChannel();
    void pickingTheShownVariationSendsNothing();
    void badMapTextChangesNothing();
    void emptyFieldWaitsForTheNextNumber();
    void selectionBeyondAShorterListIsDropped();
    void missingListFileKeepsTheOldEntries();
    void variationMenuBreaksIntoColumns_data();
    void variationMenuBreaksIntoColumns();
    void mapMenuColumnsCountSeparators();
    void badMapLineStopsTheMenuAndStartup();
    void catalogueThatIsNoFileShowsAnEmptyBoxAndGoesOn_data();
    void catalogueThatIsNoFileShowsAnEmptyBoxAndGoesOn();
    void missingCatalogueShowsAnEmptyBoxAndGoesOn();
};

void ProgramTest::pickingAProgramSendsBankAndProgramAndRefillsTheVariations() {
    FormHarness harness;
    harness.CopyShippedData();
    TForm1 &form = harness.Start();
    harness.ClearTraffic();
    // The count is read after start-up, so the comparison below counts only the one reload that
    // picking a program causes.
    const int loads = form.ProgramListLoads;

    form.ComboBox2->setCurrentIndex(5);
    emit form.ComboBox2->activated(5);

    // Standard MIDI on channel 1: control change 0 (bank MSB) with value 0, control change 32
    // (bank LSB) with value 0, then program change 5.
    QCOMPARE(harness.Sent(), (QStringList{"B0 00 00", "B0 20 00", "C0 05"}));
    QCOMPARE(form.ProgramListLoads, loads + 1);
    QCOMPARE(form.ComboBox2->currentIndex(), 5);
    // The variation menu must hold one item per tone that MatchingTones finds in the catalogue for
    // these arguments. Its first caption is that tone's VariationCaption decoded from Shift-JIS.
    const auto tones = MatchingTones(form.ToneList, 0, 5);
    QVERIFY(!tones.empty());
    QCOMPARE(form.PopupMenu1->Count(), static_cast<int>(tones.size()));
    QCOMPARE(form.PopupMenu1->ItemAt(0).caption, FromShiftJis(VariationCaption(*tones[0])));
}

void ProgramTest::listFollowsChannelAndBank_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("variation");
    QTest::addColumn<QString>("list");
    // On channel 1, map 1 with variation 126 or 127 picks a CM-64 list, and the map text "01"
    // counts as 1. On the drum channel the list follows the map, "02" is not read as 2, a map
    // without a list falls back to 0-drum.dat, and variation 126 never picks CM-64.
    QTest::newRow("general") << 0 << "2" << "8" << "program.dat";
    QTest::newRow("CM-64 PCM") << 0 << "1" << "126" << "cm-64pcm.dat";
    QTest::newRow("CM-64 LA") << 0 << "1" << "127" << "cm-64la.dat";
    QTest::newRow("CM-64 by converted text") << 0 << "01" << "126" << "cm-64pcm.dat";
    QTest::newRow("drum default") << 9 << "0" << "0" << "0-drum.dat";
    QTest::newRow("drum SC-88 map") << 9 << "2" << "0" << "2-drum.dat";
    QTest::newRow("drum map without list") << 9 << "5" << "0" << "0-drum.dat";
    QTest::newRow("drum never CM-64") << 9 << "1" << "126" << "1-drum.dat";
    QTest::newRow("drum map text as typed") << 9 << "02" << "0" << "0-drum.dat";
}

void ProgramTest::listFollowsChannelAndBank() {
    QFETCH(int, channel);
    QFETCH(QString, map);
    QFETCH(QString, variation);
    QFETCH(QString, list);
    FormHarness harness;
    TForm1 &form = StartOnMarkedLists(harness, channel);
    harness.Type(form.Edit11, map);
    harness.Type(form.Edit12, variation);
    QVERIFY(harness.errors.isEmpty());
    QVERIFY(harness.messages.isEmpty());
    // Every marked line names its file, so the text at index 3 shows which list is loaded.
    QCOMPARE(form.ComboBox2->itemText(3), list + QStringLiteral(" 3"));
    if (channel == kDrumChannel)
        QCOMPARE(form.PopupMenu1->Count(), 0);
}

void ProgramTest::rhythmPartDecidesTheList_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("sent");
    // Each sent list starts with one system-exclusive message for the rhythm assignment. Leaving
    // or entering drums adds the bank and program messages on that channel. Moving from drum map 1
    // to drum map 2 sends the system-exclusive message alone.
    QTest::newRow("channel 1 to drum map 2")
        << 0 << 2 << "0-drum.dat"
        << QStringList{"F0 41 10 42 12 40 11 15 02 18 F7", "B0 00 00", "B0 20 00", "C0 00"};
    QTest::newRow("channel 10 to normal")
        << kDrumChannel << 0 << "program.dat"
        << QStringList{"F0 41 10 42 12 40 10 15 00 1B F7", "B9 00 00", "B9 20 00", "C9 00"};
    QTest::newRow("channel 10 from drum map 1 to 2: still drums")
        << kDrumChannel << 2 << "0-drum.dat" << QStringList{"F0 41 10 42 12 40 10 15 02 19 F7"};
}

// The rhythm assignment picks the list and, where it changes what the
// program means, sends the bank and program again after itself.
void ProgramTest::rhythmPartDecidesTheList() {
    QFETCH(int, channel);
    QFETCH(int, choice);
    QFETCH(QString, list);
    QFETCH(QStringList, sent);
    FormHarness harness;
    TForm1 &form = StartOnMarkedLists(harness, channel);
    auto *rhythm = form.findChild<QComboBox *>(QStringLiteral("ComboBox3"));
    QVERIFY(rhythm);
    // The rhythm box starts at drum map 1 (index 1) on the drum channel and at normal (index 0) on
    // every other channel.
    QCOMPARE(rhythm->currentIndex(), channel == kDrumChannel ? 1 : 0);
    harness.ClearTraffic();
    rhythm->setCurrentIndex(choice);
    emit rhythm->activated(choice);
    QVERIFY(harness.errors.isEmpty());
    QCOMPARE(harness.Sent(), sent);
    QCOMPARE(form.ComboBox2->itemText(3), list + QStringLiteral(" 3"));
    // Any list other than the general one leaves the variation menu empty.
    if (list != QStringLiteral("program.dat"))
        QCOMPARE(form.PopupMenu1->Count(), 0);
    QCOMPARE(form.ShownSetUp()[channel].RhythmPart, choice);

    // Shown again from the record after a trip to another channel.
    const int other = channel == 0 ? 1 : 0;
    form.ComboBox1->setCurrentIndex(other);
    emit form.ComboBox1->activated(other);
    // The other channel is still at its start value, so it shows the general list. That proves the
    // list comes from each channel's own record, not from the last pick.
    QCOMPARE(form.ComboBox2->itemText(3), QStringLiteral("program.dat 3"));
    form.ComboBox1->setCurrentIndex(channel);
    emit form.ComboBox1->activated(channel);
    QCOMPARE(rhythm->currentIndex(), choice);
    QCOMPARE(form.ComboBox2->itemText(3), list + QStringLiteral(" 3"));
}

void ProgramTest::aVariationListsItsOwnToneNames_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("variation");
    QTest::addColumn<QString>("shown"); // program 2, "003" in the lists
    QTest::addColumn<QStringList>("sent");
    // A tone for the selected map, variation and program swaps its name into the line and keeps
    // the number: "003 capital 3" becomes "003 Piano 3w". The record for variation 16 is for
    // program 0, so program 2 keeps its line. The record for map 1 and variation 126 goes unused,
    // because the CM-64 set shows the pcm list.
    QTest::newRow("capital bank") << 0 << "2" << "0" << "003 capital 3"
                                  << QStringList{"B0 00 00", "B0 20 02", "C0 02"};
    QTest::newRow("variation with its own tone")
        << 0 << "2" << "8" << "003 Piano 3w"
        << QStringList{"B0 00 00", "B0 20 02", "C0 02", "B0 00 08", "B0 20 02", "C0 02"};
    QTest::newRow("same variation of another map")
        << 0 << "1" << "8" << "003 SC-55 3w"
        << QStringList{"B0 00 00", "B0 20 01", "C0 02", "B0 00 08", "B0 20 01", "C0 02"};
    QTest::newRow("variation without a tone there")
        << 0 << "2" << "16" << "003 capital 3"
        << QStringList{"B0 00 00", "B0 20 02", "C0 02", "B0 00 10", "B0 20 02", "C0 02"};
    QTest::newRow("drum channel")
        << 9 << "2" << "8" << "003 drums 3"
        << QStringList{"B9 00 00", "B9 20 02", "C9 02", "B9 00 08", "B9 20 02", "C9 02"};
    QTest::newRow("CM-64 set")
        << 0 << "1" << "126" << "003 pcm 3"
        << QStringList{"B0 00 00", "B0 20 01", "C0 02", "B0 00 7E", "B0 20 01", "C0 02"};
}

// The list shows what the bank plays, while the selected program and what
// is sent stay as a change of bank always had them: one run of the handler
// for the map, one for the variation unless it stays "0".
void ProgramTest::aVariationListsItsOwnToneNames() {
    QFETCH(int, channel);
    QFETCH(QString, map);
    QFETCH(QString, variation);
    QFETCH(QString, shown);
    QFETCH(QStringList, sent);
    FormHarness harness;
    harness.CopyShippedData();
    harness.WriteFile(QStringLiteral("data/program.dat"), NumberedLines("capital"));
    harness.WriteFile(QStringLiteral("data/cm-64pcm.dat"), NumberedLines("pcm"));
    harness.WriteFile(QStringLiteral("data/2-drum.dat"), NumberedLines("drums"));
    harness.WriteFile(QStringLiteral("data/tones.dat"),
                      ToneRecord(8, 2, 2, "Piano 3w") + ToneRecord(8, 1, 2, "SC-55 3w") +
                          ToneRecord(16, 2, 0, "Piano 1d") + ToneRecord(126, 1, 2, "CM-64 own"));
    TForm1 &form = harness.Start();
    form.ComboBox1->setCurrentIndex(channel);
    emit form.ComboBox1->activated(channel);
    // The program is picked before traffic is cleared, so its own messages are not part of the
    // compared list.
    form.ComboBox2->setCurrentIndex(2);
    emit form.ComboBox2->activated(2);
    harness.ClearTraffic();

    // setText changes each field in one step, so the handler runs once for the map and once for
    // the variation. Typing would also send each number on the way.
    form.Edit11->setText(map);
    form.Edit12->setText(variation);
    QVERIFY(harness.errors.isEmpty());
    QCOMPARE(form.ComboBox2->itemText(2), shown);
    QCOMPARE(form.ComboBox2->currentIndex(), 2);
    // Names are replaced in place, so the list still has 128 entries and the selection stays at
    // index 2.
    QCOMPARE(form.ComboBox2->count(), 128);
    QCOMPARE(harness.Sent(), sent);

    // Shown again from the stored record, the channel lists the same names.
    const int other = channel == 0 ? 1 : 0;
    form.ComboBox1->setCurrentIndex(other);
    emit form.ComboBox1->activated(other);
    form.ComboBox1->setCurrentIndex(channel);
    emit form.ComboBox1->activated(channel);
    QCOMPARE(form.ComboBox2->itemText(2), shown);
    QCOMPARE(form.ComboBox2->currentIndex(), 2);
}

void ProgramTest::bankOutsideTheDataRangeSendsNothing_data() {
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("variation");
    QTest::addColumn<QStringList>("sent");
    // In order, the rows hold a variation above 127, a variation below 0 and a map above 127. 127
    // for both numbers is the top of the range and still sends 0x7F twice with program 0.
    QTest::newRow("variation 130 on map 1") << "1"
                                            << "130" << QStringList{};
    QTest::newRow("variation -1") << "0"
                                  << "-1" << QStringList{};
    QTest::newRow("map 128") << "128"
                             << "0" << QStringList{};
    QTest::newRow("highest bank still goes")
        << "127"
        << "127" << QStringList{"B0 00 7F", "B0 20 7F", "C0 00"};
}

// The list shown for such a bank is the general one; holding the numbers to
// 0..127 would select another bank than that, so nothing is sent.
void ProgramTest::bankOutsideTheDataRangeSendsNothing() {
    QFETCH(QString, map);
    QFETCH(QString, variation);
    QFETCH(QStringList, sent);
    FormHarness harness;
    harness.CopyShippedData();
    TForm1 &form = harness.Start();
    harness.Type(form.Edit11, map);
    // Every character but the last is typed first. For example, "130" first becomes "13", which is
    // in range and sends; that traffic and any error are cleared. The last key alone then makes
    // the value under test.
    harness.Type(form.Edit12, variation.chopped(1));
    harness.ClearTraffic();
    harness.errors.clear(); // "-" on its way to "-1"

    QTest::keyClicks(form.Edit12, variation.right(1));

    QVERIFY(harness.errors.isEmpty());
    QCOMPARE(harness.Sent(), sent);
}

void ProgramTest::cm64BankLeavesTheVariationMenuEmptyUnlessShown() {
    FormHarness harness;
    harness.CopyShippedData();
    TForm1 &form = harness.Start();
    harness.Type(form.Edit11, QStringLiteral("1"));
    harness.Type(form.Edit12, QStringLiteral("127"));
    // Typing map 1 and variation 127 selects the CM-64 LA set, and the variation menu is left
    // empty.
    QCOMPARE(form.PopupMenu1->Count(), 0);

    // Storing and then showing channel 1 rebuilds the menu from the record. The menu then gets the
    // tones MatchingTones finds for 1 and 0, and there must be at least one.
    form.StoreChannel(0);
    form.ShowChannel(0);
    QCOMPARE(form.PopupMenu1->Count(), static_cast<int>(MatchingTones(form.ToneList, 1, 0).size()));
    QVERIFY(form.PopupMenu1->Count() > 0);
}

void ProgramTest::mapItem126RunsTheHandlerTwice() {
    FormHarness harness;
    harness.CopyShippedData();
    TForm1 &form = harness.Start();
    harness.ClearTraffic();
    const int item = ItemWithTag(form.PopupMenu2, 126);
    QVERIFY(item >= 0);
    // The item tagged 126 sets two fields. The handler runs first for map 1 (0x01 in the LSB) with
    // variation 0, then for variation 126 (0x7E in the MSB), so two triples go out.
    form.PopupMenu2->Choose(item);
    QCOMPARE(harness.Sent(),
             (QStringList{"B0 00 00", "B0 20 01", "C0 00", "B0 00 7E", "B0 20 01", "C0 00"}));
    QCOMPARE(form.Edit11->text(), QStringLiteral("1"));
    QCOMPARE(form.Edit12->text(), QStringLiteral("126"));

    // The map that is shown already: only the variation changes, back to 0.
    harness.ClearTraffic();
    // Map 1 is already shown, so only the variation changes. It goes back to 0, and a single
    // triple is sent.
    form.PopupMenu2->Choose(ItemWithTag(form.PopupMenu2, 1));
    QCOMPARE(harness.Sent(), (QStringList{"B0 00 00", "B0 20 01", "C0 00"}));
}

void ProgramTest::mapItemDoesNothingForCm64OnTheDrumChannel() {
    FormHarness harness;
    harness.CopyShippedData();
    TForm1 &form = harness.Start();
    form.ComboBox1->setCurrentIndex(kDrumChannel);
    emit form.ComboBox1->activated(kDrumChannel);
    harness.ClearTraffic();
    // On the drum channel the item tagged 127 is ignored: nothing is sent and the map field keeps
    // "0".
    form.PopupMenu2->Choose(ItemWithTag(form.PopupMenu2, 127));
    QVERIFY(harness.Sent().isEmpty());
    QCOMPARE(form.Edit11->text(), QStringLiteral("0"));
}

void ProgramTest::pickingTheShownVariationSendsNothing() {
    FormHarness harness;
    harness.CopyShippedData();
    TForm1 &form = harness.Start();
    QVERIFY(form.PopupMenu1->Count() > 1);
    harness.ClearTraffic();
    // The start has variation 0 shown, so picking it again sends nothing. A different item writes
    // its tag into the variation field and sends one bank-and-program triple.
    form.PopupMenu1->Choose(0); // variation 0, which is shown
    QVERIFY(harness.Sent().isEmpty());
    const int tag = form.PopupMenu1->ItemAt(1).tag;
    form.PopupMenu1->Choose(1);
    QCOMPARE(form.Edit12->text(), QString::number(tag));
    QCOMPARE(harness.Sent().size(), 3);
}

void ProgramTest::badMapTextChangesNothing() {
    FormHarness harness;
    harness.CopyShippedData();
    TForm1 &form = harness.Start();
    // Without activated, this selection changes no state beyond the box and sends nothing. The
    // variation count is read after it, so the check below compares against this state.
    form.ComboBox2->setCurrentIndex(7);
    const int variations = form.PopupMenu1->Count();
    harness.ClearTraffic();
    harness.Type(form.Edit11, QStringLiteral("x"));
    // A map text that is not a number records exactly this one error. The selection, the variation
    // menu and the traffic all stay as they were.
    QCOMPARE(harness.errors, QStringList{QStringLiteral("'x' は整数ではありません.")});
    QCOMPARE(form.ComboBox2->currentIndex(), 7);
    QCOMPARE(form.PopupMenu1->Count(), variations);
    QVERIFY(harness.Sent().isEmpty());
}

void ProgramTest::emptyFieldWaitsForTheNextNumber() {
    FormHarness harness;
    harness.CopyShippedData();
    TForm1 &form = harness.Start();
    harness.ClearTraffic();
    // An empty variation field sends nothing and raises no error. Typing "8" after it sends
    // variation 8 with map 0 and program 0.
    form.Edit12->clear();
    QVERIFY(harness.Sent().isEmpty());
    QVERIFY(harness.errors.isEmpty());
    QTest::keyClicks(form.Edit12, QStringLiteral("8"));
    QCOMPARE(harness.Sent(), (QStringList{"B0 00 08", "B0 20 00", "C0 00"}));
}

void ProgramTest::selectionBeyondAShorterListIsDropped() {
    FormHarness harness;
    harness.CopyShippedData();
    harness.WriteFile(QStringLiteral("data/cm-64pcm.dat"), Lines(60, "PCM "));
    TForm1 &form = harness.Start();
    // Index 100 exists in the 128-line general list. Variation 126 on map 1 then swaps in the
    // 60-line PCM list, where index 100 does not exist, so the selection becomes -1.
    form.ComboBox2->setCurrentIndex(100);
    harness.Type(form.Edit11, QStringLiteral("1"));
    harness.ClearTraffic();
    harness.Type(form.Edit12, QStringLiteral("126"));
    QCOMPARE(form.ComboBox2->count(), 60);
    QCOMPARE(form.ComboBox2->currentIndex(), -1);
    // No program is selected, so no program change goes out.
    QCOMPARE(harness.Sent().last(), QStringLiteral("B0 20 01"));
    // The stored program is -1, so the dropped selection is kept in the channel record too.
    form.StoreChannel(0);
    QCOMPARE(form.Channels[0].Program, -1);
}

void ProgramTest::missingListFileKeepsTheOldEntries() {
    FormHarness harness;
    harness.CopyShippedData();
    TForm1 &form = harness.Start();
    form.ComboBox2->setCurrentIndex(3);
    // The file is removed after start-up, so the list from the start is still loaded. Typing map 2
    // then tries to reload it, fails and records an error that names the full path.
    harness.RemoveFile(QStringLiteral("data/program.dat"));
    harness.ClearTraffic();
    harness.Type(form.Edit11, QStringLiteral("2"));
    QCOMPARE(harness.errors,
             QStringList{QStringLiteral("ﾌｧｲﾙ %1data/program.dat は開けません.").arg(harness.AppDir())});
    QCOMPARE(form.ComboBox2->count(), 128);
    QCOMPARE(form.ComboBox2->currentIndex(), 3);
    QVERIFY(harness.Sent().isEmpty());
}

void ProgramTest::variationMenuBreaksIntoColumns_data() {
    QTest::addColumn<int>("tones");
    QTest::addColumn<QList<int>>("columnSizes");
    // Columns hold 16 items each: 17 tones give columns of 16 and 1, and 33 tones give 16, 16 and
    // 1.
    QTest::newRow("16") << 16 << QList<int>{16};
    QTest::newRow("17") << 17 << QList<int>{16, 1};
    QTest::newRow("33") << 33 << QList<int>{16, 16, 1};
}

void ProgramTest::variationMenuBreaksIntoColumns() {
    QFETCH(int, tones);
    QFETCH(QList<int>, columnSizes);
    FormHarness harness;
    harness.CopyShippedData();
    harness.WriteFile(QStringLiteral("data/tones.dat"), ToneRecords(tones, 0, 0));
    TForm1 &form = harness.Start();
    QList<int> sizes;
    for (const auto &column : form.PopupMenu1->Columns())
        sizes.append(static_cast<int>(column.size()));
    QCOMPARE(sizes, columnSizes);
    // The caption is the variation as three digits, a colon and the name, without the name's zero
    // padding. Variation 5 gives "005:Tone".
    QCOMPARE(form.PopupMenu1->ItemAt(5).caption, QStringLiteral("005:Tone"));

    // No program selected: no tone matches.
    form.ComboBox2->setCurrentIndex(-1);
    form.StoreChannel(0);
    form.ShowChannel(0);
    QCOMPARE(form.PopupMenu1->Count(), 0);
}

void ProgramTest::mapMenuColumnsCountSeparators() {
    struct Case {
        int lines;
        int separatorLine; // counted from 1
        int secondColumnStartsAt;
    };
    // In each case the file has one line of "-" at separatorLine and "NNN Map" lines everywhere
    // else.
    for (const Case c : {Case{20, 5, 17}, Case{40, 17, 33}}) {
        FormHarness harness;
        harness.CopyShippedData();
        QByteArray map;
        for (int line = 1; line <= c.lines; ++line)
            map += line == c.separatorLine ? QByteArray("-\r\n") : QByteArray::number(line).rightJustified(3, '0') + " Map\r\n";
        harness.WriteFile(QStringLiteral("data/map.dat"), map);
        TForm1 &form = harness.Start();
        QCOMPARE(form.PopupMenu2->Count(), c.lines);
        QCOMPARE(static_cast<int>(form.PopupMenu2->Columns()[1].front()), c.secondColumnStartsAt - 1);
    }
}

void ProgramTest::badMapLineStopsTheMenuAndStartup() {
    FormHarness harness;
    harness.CopyShippedData();
    harness.WriteFile(QStringLiteral("data/map.dat"), "001 SC-55\r\n  2\r\n\r\n003 never\r\n");
    TForm1 &form = harness.Start();
    QCOMPARE(harness.errors, QStringList{QStringLiteral("'' は整数ではありません.")});
    QCOMPARE(form.PopupMenu2->Count(), 2);
    QCOMPARE(form.PopupMenu2->ItemAt(1).tag, 2);
    QCOMPARE(form.T1->actions().size(), 2); // the template menu was never built
    QVERIFY(harness.Sent().isEmpty());      // nor was the GS Reset sent
}

void ProgramTest::missingCatalogueShowsAnEmptyBoxAndGoesOn() {
    FormHarness harness;
    harness.CopyShippedData();
    harness.RemoveFile(QStringLiteral("data/tones.dat"));
    TForm1 &form = harness.Start();
    // A missing catalogue shows one message with empty text. Start-up still goes on with an empty
    // tone list and an empty variation menu, and sends the GS Reset first, then 496 more messages.
    QCOMPARE(harness.messages, QStringList{QString()});
    QVERIFY(form.ToneList.empty());
    QCOMPARE(form.PopupMenu1->Count(), 0);
    QCOMPARE(harness.Sent().first(), kGsResetText);
    QCOMPARE(harness.Sent().size(), 1 + 496);
}

void ProgramTest::catalogueThatIsNoFileShowsAnEmptyBoxAndGoesOn_data() {
    QTest::addColumn<bool>("fifo");
    QTest::newRow("folder") << false;
    QTest::newRow("FIFO") << true;
}

// Each row puts something that is not a regular file at the catalogue's path, then expects the
// same outcome as a missing catalogue.
void ProgramTest::catalogueThatIsNoFileShowsAnEmptyBoxAndGoesOn() {
    QFETCH(bool, fifo);
    FormHarness harness;
    harness.CopyShippedData();
    const QString catalogue = QStringLiteral("data/tones.dat");
    harness.RemoveFile(catalogue);
    std::unique_ptr<FifoReleaser> pipe;
    if (fifo) {
        // The FIFO is created where the catalogue would be, and its creation must succeed before
        // the form starts.
        pipe = std::make_unique<FifoReleaser>(harness.AppDir() + catalogue);
        QVERIFY(pipe->Created());
    } else {
        // mkpath creates a directory under the catalogue's name, so the path exists but holds no
        // file.
        QVERIFY(QDir(harness.AppDir()).mkpath(catalogue));
    }
    TForm1 &form = harness.Start();
    // In the folder row pipe is null and this check holds. In the FIFO row, start-up must finish
    // with pipe still reporting Released() false.
    QVERIFY(!pipe || !pipe->Released());
    // No error is recorded, and the single empty message matches the case of a missing catalogue.
    QCOMPARE(harness.errors, QStringList{});
    QCOMPARE(harness.messages, QStringList{QString()});
    QVERIFY(form.ToneList.empty());
    QCOMPARE(harness.Sent().first(), kGsResetText);
    QCOMPARE(harness.Sent().size(), 1 + 496);
}

QTEST_MAIN(ProgramTest)
#include "ProgramTest.moc"
