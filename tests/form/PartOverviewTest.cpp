// The part overview ("ﾊﾟｰﾄ一覧") and the named channel selector: what a cell,
// a double-click, a dragged row, mute and solo do to the channels, on the
// wire and in the Edit menu's history.

#include "files/SettingsFile.h"
#include "tests/support/FormHarness.h"
#include "ui/form/PartOverview.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <fstream>

namespace {

// The table cell of a channel's row in the column of a kind of cell; the overload below finds the
// column by the record field it shows.
QTableWidgetItem *Cell(const TForm1 &form, int channel, OverviewColumnKind kind) {
    return form.Overview()->Table()->item(channel, OverviewColumnOf(kind));
}
QTableWidgetItem *Cell(const TForm1 &form, int channel, ValueField field) {
    return form.Overview()->Table()->item(channel, OverviewColumnOf(field));
}

// What the spin box of a number cell hands the table when the user is done.
void EnterNumber(QTableWidgetItem *cell, int value) {
    // The value goes into Qt::UserRole rather than the display text, as the overview's number
    // editor commits it.
    cell->setData(Qt::UserRole, value);
}

void Check(QTableWidgetItem *cell, bool on) {
    cell->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// A row dropped on another as the table receives it from a drag.
void DropRow(const TForm1 &form, int from, int to, Qt::KeyboardModifiers modifiers) {
    PartTable *table = form.Overview()->Table();
    QMimeData data;
    // The dragged row travels as its decimal row number under the table's own MIME type.
    data.setData(PartTable::kRowMimeType, QByteArray::number(from));
    // The drop lands on the centre of the target row's first cell, so the table maps the point
    // back to that row.
    const QPoint at = table->visualItemRect(table->item(to, 0)).center();
    // The drag enters first: the application hands a drop only to the
    // widget that took the drag in.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(table->viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(table->viewport(), &drop);
}

// Builds the expected controller 7 message: channel 10 and volume 80 give "BA 07 50", one hex
// digit for the channel and two for the value.
QString VolumeMessage(int channel, int value) {
    return QStringLiteral("B%1 07 %2")
        .arg(channel, 1, 16)
        .arg(value, 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace

class PartOverviewTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void aLevelCellIsSentStoredAndOneUndoableStep_data();
    void aLevelCellIsSentStoredAndOneUndoableStep();
    void ctrlZInTheOverviewUndoesItsEdit();
    void aProgramCellSelectsThatProgram_data();
    void aProgramCellSelectsThatProgram();
    void aBankCellSelectsThatBank_data();
    void aBankCellSelectsThatBank();
    void aNameCellRenamesTheChannelAndTheSelectorFollows();
    void doubleClickShowsThatChannelKeepingTheOneLeft();
    void aDroppedRowCopiesOrWithShiftSwaps_data();
    void aDroppedRowCopiesOrWithShiftSwaps();
    void muteSendsVolumeZeroAndUnmuteTheStoredVolume();
    void soloSilencesEveryPartNotSoloed();
    void mutesOutliveAnOpenedFileButNotNew();
    void aMutedPartStaysSilentAfterAResetFromTheMenu_data();
    void aMutedPartStaysSilentAfterAResetFromTheMenu();
    void theOverviewShowsWhatALoadBrought();
    void theMarkAndTheProgramFollowTheRhythmPart();
    void theSelectorNamesEachTrackBesideItsNumber();

  private:
    // Finds a menu action by its object name; null if no action has that name.
    QAction *Item(const char *name) const {
        return form->findChild<QAction *>(QString::fromLatin1(name));
    }
    // ModuleLag describes how the module played from the wire differs from the window; an empty
    // text means they agree.
    void VerifyModuleFollows() const {
        const std::string lag = harness->ModuleLag();
        QVERIFY2(lag.empty(), lag.c_str());
    }
    // The volume the module model holds for the channel after playing everything sent so far.
    int ModuleVolume(int channel) const {
        return harness->PlayedModule().Value(channel, ParameterOf(&TChannelData::Volume));
    }
    // Messages sent after the first earlier ones, so each check sees only what its own step sent.
    QStringList SentSince(qsizetype earlier) const { return harness->Sent().mid(earlier); }
    QString WriteSettings(const ChannelBank &bank) const;

    std::unique_ptr<FormHarness> harness;
    TForm1 *form = nullptr;
};

// Shows the main window and opens the overview from the menu, waiting for both to be exposed so
// that clicks and key presses reach real widgets.
void PartOverviewTest::init() {
    harness = std::make_unique<FormHarness>();
    harness->CopyShippedData();
    form = &harness->Start();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    Item("PartOverview1")->trigger();
    QVERIFY(form->Overview()->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(form->Overview()));
    QCOMPARE(form->Overview()->windowTitle(), QStringLiteral("ﾊﾟｰﾄ一覧"));
    // No edit has happened yet, so Undo starts disabled and each later step can be counted from
    // there.
    QVERIFY(!Item("Undo1")->isEnabled());
}

void PartOverviewTest::cleanup() {
    harness.reset();
}

QString PartOverviewTest::WriteSettings(const ChannelBank &bank) const {
    const QString path = harness->AppDir() + QStringLiteral("set.nn");
    std::ofstream file(path.toStdString(), std::ios::binary);
    WriteSettingsFile(file, bank);
    return path;
}

// Column indexes kValueFields: 11 is the volume, 12 the expression, 13 the reverb and 14 the
// chorus; 70 is sent as 0x46, 90 as 0x5A.
void PartOverviewTest::aLevelCellIsSentStoredAndOneUndoableStep_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("column"); // index in kValueFields
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("message");
    // Channel 1 is the one the main window shows: its control sends.
    QTest::newRow("volume, shown") << 0 << 11 << 70 << "B0 07 46";
    QTest::newRow("expression, other") << 5 << 12 << 90 << "B5 0B 5A";
    QTest::newRow("reverb to 0, other") << 9 << 13 << 0 << "B9 5B 00";
    QTest::newRow("chorus at the top, shown") << 0 << 14 << 127 << "B0 5D 7F";
}

void PartOverviewTest::aLevelCellIsSentStoredAndOneUndoableStep() {
    QFETCH(int, channel);
    QFETCH(int, column);
    QFETCH(int, value);
    QFETCH(QString, message);
    // The field is a pointer to a member of the channel record, read through .* on the shown
    // set-up.
    const ValueField field = kValueFields[static_cast<std::size_t>(column)];
    const int before = form->ShownSetUp()[channel].*field;
    const qsizetype earlier = harness->Sent().size();

    EnterNumber(Cell(*form, channel, field), value);

    QCOMPARE(SentSince(earlier), QStringList{message});
    QCOMPARE(form->ShownSetUp()[channel].*field, value);
    // Only the channel the main window shows has controls that must follow the cell.
    if (channel == form->CurrentChannel)
        QCOMPARE(form->PairOf(ParameterOf(field))->edit->text(), QString::number(value));
    QVERIFY(harness->errors.isEmpty());

    // Undo must restore both the record and the cell's text, and leave nothing more to undo.
    Item("Undo1")->trigger();
    QCOMPARE(form->ShownSetUp()[channel].*field, before);
    QCOMPARE(Cell(*form, channel, field)->text(), QString::number(before));
    QVERIFY(!Item("Undo1")->isEnabled()); // it was one step
    VerifyModuleFollows();
}

// Ctrl+Z and Ctrl+Y pressed in the overview must reach the main window's Undo and Redo.
void PartOverviewTest::ctrlZInTheOverviewUndoesItsEdit() {
    const int before = form->ShownSetUp()[4].Reverb;
    EnterNumber(Cell(*form, 4, &TChannelData::Reverb), 1);
    // The overview must be the active window, or the key presses would go to the main window
    // instead.
    form->Overview()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form->Overview()));
    QTest::keyClick(form->Overview()->Table(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form->ShownSetUp()[4].Reverb, before);
    QTest::keyClick(form->Overview()->Table(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(form->ShownSetUp()[4].Reverb, 1);
}

void PartOverviewTest::aProgramCellSelectsThatProgram_data() {
    QTest::addColumn<int>("channel");
    QTest::newRow("shown") << 0;
    QTest::newRow("other") << 2;
}

void PartOverviewTest::aProgramCellSelectsThatProgram() {
    QFETCH(int, channel);
    const qsizetype earlier = harness->Sent().size();

    // A program of 48 goes out with the bank first, variation then map both 0, and the program
    // change C? 30 (48 = 0x30).
    EnterNumber(Cell(*form, channel, OverviewColumnKind::Program), 48);

    const QString status = QString::number(channel, 16).toUpper();
    QCOMPARE(SentSince(earlier), (QStringList{QStringLiteral("B%1 00 00").arg(status),
                                              QStringLiteral("B%1 20 00").arg(status),
                                              QStringLiteral("C%1 30").arg(status)}));
    QCOMPARE(form->ShownSetUp()[channel].Program, 48);
    // The cell shows the program numbered from 1 with its name from the list.
    QCOMPARE(Cell(*form, channel, OverviewColumnKind::Program)->text(),
             QStringLiteral("049 Strings"));
    if (channel == form->CurrentChannel)
        QCOMPARE(form->ComboBox2->currentIndex(), 48);
    Item("Undo1")->trigger();
    // Undo returns the program to 0, the program the channel started with.
    QCOMPARE(form->ShownSetUp()[channel].Program, 0);
    VerifyModuleFollows();
}

void PartOverviewTest::aBankCellSelectsThatBank_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("map");       // -1: the cell is refused
    QTest::addColumn<int>("variation");
    QTest::newRow("shown") << 0 << QStringLiteral("2/8") << 2 << 8;
    QTest::newRow("other") << 4 << QStringLiteral(" 1 / 16 ") << 1 << 16;
    // A variation of 200 cannot be sent as a data byte, and text without a "map/variation" pair is
    // no bank; both are refused.
    QTest::newRow("past a data byte") << 4 << QStringLiteral("1/200") << -1 << 0;
    QTest::newRow("no bank") << 4 << QStringLiteral("piano") << -1 << 0;
}

void PartOverviewTest::aBankCellSelectsThatBank() {
    QFETCH(int, channel);
    QFETCH(QString, typed);
    QFETCH(int, map);
    QFETCH(int, variation);
    const TChannelData before = form->ShownSetUp()[channel];
    const qsizetype earlier = harness->Sent().size();

    Cell(*form, channel, OverviewColumnKind::Bank)->setText(typed);

    const TChannelData after = form->ShownSetUp()[channel];
    // A refused cell sends nothing, shows the bank it had before and adds no undo step.
    if (map < 0) {
        QCOMPARE(SentSince(earlier), QStringList{});
        QCOMPARE(Cell(*form, channel, OverviewColumnKind::Bank)->text(),
                 QStringLiteral("%1/%2").arg(before.Map).arg(before.Variation));
        QVERIFY(!Item("Undo1")->isEnabled());
        return;
    }
    QCOMPARE(after.Map, map);
    QCOMPARE(after.Variation, variation);
    QCOMPARE(after.Program, before.Program);
    QCOMPARE(Cell(*form, channel, OverviewColumnKind::Bank)->text(),
             QStringLiteral("%1/%2").arg(map).arg(variation));
    const QString status = QString::number(channel, 16).toUpper();
    // The last three messages are controller 0 with the variation, controller 32 with the map and
    // the unchanged program; "2/8" on channel 1 ends with B0 00 08, B0 20 02 and then C0 with the
    // program.
    QCOMPARE(SentSince(earlier).mid(SentSince(earlier).size() - 3),
             (QStringList{QStringLiteral("B%1 00 %2").arg(status).arg(variation, 2, 16, QLatin1Char('0')).toUpper(),
                          QStringLiteral("B%1 20 %2").arg(status).arg(map, 2, 16, QLatin1Char('0')).toUpper(),
                          QStringLiteral("C%1 %2").arg(status).arg(before.Program, 2, 16, QLatin1Char('0')).toUpper()}));
    VerifyModuleFollows();

    Item("Undo1")->trigger();
    QCOMPARE(form->ShownSetUp()[channel].Map, before.Map);
    QCOMPARE(form->ShownSetUp()[channel].Variation, before.Variation);
    VerifyModuleFollows();
}

void PartOverviewTest::aNameCellRenamesTheChannelAndTheSelectorFollows() {
    const qsizetype earlier = harness->Sent().size();
    Cell(*form, 3, OverviewColumnKind::Name)->setText(QStringLiteral("Bass"));
    // Twelve bytes hold eleven and the terminator.
    Cell(*form, 0, OverviewColumnKind::Name)->setText(QStringLiteral("Lead Synth Two"));

    QCOMPARE(SentSince(earlier), QStringList{}); // a name is not sent
    const ChannelBank shown = form->ShownSetUp();
    QCOMPARE(TrackNameOf(shown[3]), std::string("Bass"));
    // The name is cut to its first eleven characters, "Lead Synth ", trailing space included, in
    // the record, the main window's edit and the cell.
    QCOMPARE(TrackNameOf(shown[0]), std::string("Lead Synth "));
    QCOMPARE(form->Edit18->text(), QStringLiteral("Lead Synth "));
    QCOMPARE(Cell(*form, 0, OverviewColumnKind::Name)->text(), QStringLiteral("Lead Synth "));
    // The selector shows the channel number, counted from 1, then the name.
    QCOMPARE(form->ComboBox1->itemText(3), QStringLiteral("4 Bass"));

    // The two renames are two undo steps: the first undo puts back channel 1's name, shown in
    // Edit18 since channel 1 is shown.
    Item("Undo1")->trigger();
    QCOMPARE(form->Edit18->text(), QStringLiteral("0A"));
    Item("Undo1")->trigger();
    // The second undo empties channel 4's name, and its selector item falls back to the number
    // alone.
    QCOMPARE(TrackNameOf(form->ShownSetUp()[3]), std::string());
    QCOMPARE(form->ComboBox1->itemText(3), QStringLiteral("4"));
}

// Channel 7 gets a reverb through the overview while channel 1's volume is typed but not yet
// stored; the double-click must store that volume before showing channel 7.
void PartOverviewTest::doubleClickShowsThatChannelKeepingTheOneLeft() {
    EnterNumber(Cell(*form, 6, &TChannelData::Reverb), 11);
    harness->Type(harness->Edit(14), QStringLiteral("55")); // channel 1's volume, not yet stored
    PartTable *table = form->Overview()->Table();
    const QPoint at = table->visualItemRect(Cell(*form, 6, OverviewColumnKind::Name)).center();

    // What the system delivers for a double-click: a click, then the second press.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);

    QCOMPARE(form->CurrentChannel, 6);
    QCOMPARE(form->ComboBox1->currentIndex(), 6);
    QCOMPARE(form->PairOf(ParameterOf(&TChannelData::Reverb))->edit->text(), QStringLiteral("11"));
    QCOMPARE(form->Channels[0].Volume, 55);
    // A double-click on the name cell switches the channel instead of opening a cell editor.
    QVERIFY(table->viewport()->findChildren<QLineEdit *>().isEmpty()); // no cell editor
    QVERIFY(harness->errors.isEmpty());
}

void PartOverviewTest::aDroppedRowCopiesOrWithShiftSwaps_data() {
    QTest::addColumn<bool>("swap");
    QTest::newRow("copy") << false;
    QTest::newRow("swap with Shift") << true;
}

// A plain drop copies the source's values onto the target but keeps the target's name; Shift swaps
// the two rows whole, names included.
void PartOverviewTest::aDroppedRowCopiesOrWithShiftSwaps() {
    QFETCH(bool, swap);
    Cell(*form, 3, OverviewColumnKind::Name)->setText(QStringLiteral("Src"));
    EnterNumber(Cell(*form, 3, &TChannelData::Volume), 50);
    Cell(*form, 8, OverviewColumnKind::Name)->setText(QStringLiteral("Dst"));
    EnterNumber(Cell(*form, 8, &TChannelData::Reverb), 10);
    const ChannelBank before = form->ShownSetUp();
    const qsizetype earlier = harness->Sent().size();

    DropRow(*form, 3, 8, swap ? Qt::ShiftModifier : Qt::NoModifier);

    const ChannelBank after = form->ShownSetUp();
    QCOMPARE(after[8].Volume, 50);
    QCOMPARE(after[8].Reverb, before[3].Reverb);
    QCOMPARE(TrackNameOf(after[8]), swap ? std::string("Src") : std::string("Dst"));
    QCOMPARE(TrackNameOf(after[3]), swap ? std::string("Dst") : std::string("Src"));
    QCOMPARE(after[3].Reverb, swap ? 10 : before[3].Reverb);
    QCOMPARE(after[3].Volume, swap ? before[8].Volume : 50);
    // Each changed channel whole, in the order of the drag.
    const QStringList sent = SentSince(earlier);
    // Each changed channel is sent whole in 31 messages, so a copy sends 31 and a swap 62, channel
    // 4 before channel 9 as dragged.
    QCOMPARE(sent.size(), swap ? 62 : 31);
    QCOMPARE(sent.first(), swap ? QStringLiteral("B3 63 01") : QStringLiteral("B8 63 01"));
    // The last message is channel 9's program change to program 0.
    QCOMPARE(sent.last(), QStringLiteral("C8 00"));
    QCOMPARE(Cell(*form, 8, &TChannelData::Volume)->text(), QStringLiteral("50"));
    VerifyModuleFollows();

    Item("Undo1")->trigger();
    // One undo takes the whole drop back, so no channel differs from before.
    QCOMPARE(ChannelDifferences(form->ShownSetUp(), before), QString());
    VerifyModuleFollows();

    // A row dropped on itself changes nothing.
    const qsizetype still = harness->Sent().size();
    // After the drop on itself, Redo is still available, so the step undone above remains to be
    // redone.
    DropRow(*form, 5, 5, swap ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(SentSince(still), QStringList{});
    QVERIFY(Item("Redo1")->isEnabled());
}

// Muting sends volume 0 but keeps the stored volume and adds no undo step.
void PartOverviewTest::muteSendsVolumeZeroAndUnmuteTheStoredVolume() {
    const int stored = form->ShownSetUp()[2].Volume;
    qsizetype earlier = harness->Sent().size();
    Check(Cell(*form, 2, OverviewColumnKind::Mute), true);
    QCOMPARE(SentSince(earlier), QStringList{VolumeMessage(2, 0)});
    QCOMPARE(form->ShownSetUp()[2].Volume, stored);
    QVERIFY(!Item("Undo1")->isEnabled()); // a listening aid, not an edit

    // A volume set meanwhile is kept, and the part stays silent whatever
    // sends it: the cell, a whole resend.
    EnterNumber(Cell(*form, 2, &TChannelData::Volume), 80);
    QCOMPARE(form->ShownSetUp()[2].Volume, 80);
    harness->Trigger("KA1");
    QCOMPARE(ModuleVolume(2), 0);
    QCOMPARE(ModuleVolume(3), form->ShownSetUp()[3].Volume);

    earlier = harness->Sent().size();
    // Unmuting sends the volume stored meanwhile, 80 as 0x50.
    Check(Cell(*form, 2, OverviewColumnKind::Mute), false);
    QCOMPARE(SentSince(earlier), QStringList{VolumeMessage(2, 80)});
    VerifyModuleFollows();

    // The shown channel, edited through the main window's own control.
    Check(Cell(*form, 0, OverviewColumnKind::Mute), true);
    harness->Type(harness->Edit(14), QStringLiteral("90"));
    QCOMPARE(ModuleVolume(0), 0);
    earlier = harness->Sent().size();
    Check(Cell(*form, 0, OverviewColumnKind::Mute), false);
    QCOMPARE(SentSince(earlier), QStringList{VolumeMessage(0, 90)});
    VerifyModuleFollows();
}

void PartOverviewTest::soloSilencesEveryPartNotSoloed() {
    const ChannelBank shown = form->ShownSetUp();
    qsizetype earlier = harness->Sent().size();
    // Soloing channel 5 sends volume 0 to each of the other fifteen channels, in channel order.
    Check(Cell(*form, 4, OverviewColumnKind::Solo), true);
    QStringList silenced;
    for (int channel = 0; channel < kChannelCount; ++channel)
        if (channel != 4)
            silenced.append(VolumeMessage(channel, 0));
    QCOMPARE(SentSince(earlier), silenced);

    earlier = harness->Sent().size();
    // A second solo brings back only that channel's stored volume; the other channels stay silent.
    Check(Cell(*form, 5, OverviewColumnKind::Solo), true);
    QCOMPARE(SentSince(earlier), QStringList{VolumeMessage(5, shown[5].Volume)});
    earlier = harness->Sent().size();
    // Channel 8 is already silenced by the solos, so muting it sends nothing.
    Check(Cell(*form, 7, OverviewColumnKind::Mute), true); // silent already
    QCOMPARE(SentSince(earlier), QStringList{});

    Check(Cell(*form, 4, OverviewColumnKind::Solo), false);
    Check(Cell(*form, 5, OverviewColumnKind::Solo), false);
    // With the solos off, every channel has its stored volume again except the muted channel 8.
    for (int channel = 0; channel < kChannelCount; ++channel)
        QCOMPARE(ModuleVolume(channel), channel == 7 ? 0 : shown[channel].Volume);
    QVERIFY(!Item("Undo1")->isEnabled());
    // Mute and solo change neither the undo history nor the stored set-up.
    QCOMPARE(ChannelDifferences(form->ShownSetUp(), shown), QString());
}

// A mute is kept through Open, so the file's volume of 77 is stored but the module still gets 0;
// New clears the mute.
void PartOverviewTest::mutesOutliveAnOpenedFileButNotNew() {
    Check(Cell(*form, 2, OverviewColumnKind::Mute), true);
    ChannelBank bank = form->ShownSetUp();
    bank[2].Volume = 77;
    harness->AnswerDialog(WriteSettings(bank));
    harness->Trigger("Open1");
    QVERIFY(harness->errors.isEmpty());
    QCOMPARE(form->ShownSetUp()[2].Volume, 77);
    QCOMPARE(Cell(*form, 2, OverviewColumnKind::Mute)->checkState(), Qt::Checked);
    QCOMPARE(ModuleVolume(2), 0);

    harness->Trigger("New1");
    QCOMPARE(Cell(*form, 2, OverviewColumnKind::Mute)->checkState(), Qt::Unchecked);
    VerifyModuleFollows();
}

void PartOverviewTest::aMutedPartStaysSilentAfterAResetFromTheMenu_data() {
    QTest::addColumn<QString>("item");
    QTest::newRow("GS Reset") << QStringLiteral("GSResetS1");
    QTest::newRow("GM System On") << QStringLiteral("GMSYstemM1");
    QTest::newRow("SC-88 mode") << QStringLiteral("SC88Mode221");
}

// A reset brings every part's volume back to 100 in the module; a part
// shown as muted must not be heard again behind the user's back.
void PartOverviewTest::aMutedPartStaysSilentAfterAResetFromTheMenu() {
    QFETCH(QString, item);
    Check(Cell(*form, 2, OverviewColumnKind::Mute), true);
    const qsizetype earlier = harness->Sent().size();
    harness->Trigger(item.toLatin1().constData());
    const QStringList sent = SentSince(earlier);
    QCOMPARE(sent.size(), 2);
    QVERIFY(sent[0].startsWith(QStringLiteral("F0 41 10 42 12")) ||
            sent[0].startsWith(QStringLiteral("F0 7E 7F 09 01")));
    QCOMPARE(sent[1], VolumeMessage(2, 0));
    QCOMPARE(ModuleVolume(2), 0);
    QCOMPARE(Cell(*form, 2, OverviewColumnKind::Mute)->checkState(), Qt::Checked);

    // Nothing is muted: the reset goes out alone, as it always has.
    Check(Cell(*form, 2, OverviewColumnKind::Mute), false);
    const qsizetype later = harness->Sent().size();
    // With nothing muted the menu item sends only its reset message.
    harness->Trigger(item.toLatin1().constData());
    QCOMPARE(SentSince(later).size(), 1);
}

// A loaded file fills the overview: name, volume and bank in their cells, and a "*" mark in the
// Changed column whose tip names the changed field, here the cutoff.
void PartOverviewTest::theOverviewShowsWhatALoadBrought() {
    ChannelBank bank = form->ShownSetUp();
    SetTrackName(bank[5], "Piano");
    bank[5].Volume = 64;
    bank[5].Cutoff = 10;
    bank[5].Variation = 8;
    bank[9].Program = 16;
    harness->AnswerDialog(WriteSettings(bank));
    harness->Trigger("Open1");
    QVERIFY(harness->errors.isEmpty());

    QCOMPARE(Cell(*form, 5, OverviewColumnKind::Name)->text(), QStringLiteral("Piano"));
    QCOMPARE(Cell(*form, 5, &TChannelData::Volume)->text(), QStringLiteral("64"));
    QCOMPARE(Cell(*form, 5, OverviewColumnKind::Bank)->text(), QStringLiteral("0/8"));
    QCOMPARE(Cell(*form, 5, OverviewColumnKind::Changed)->text(), QStringLiteral("*"));
    QVERIFY(Cell(*form, 5, OverviewColumnKind::Changed)->toolTip().contains("Cutoff"));
    QCOMPARE(Cell(*form, 6, OverviewColumnKind::Changed)->text(), QString());
    // A settings file cannot say otherwise: the drum channel is at drum map 1.
    QCOMPARE(Cell(*form, 9, OverviewColumnKind::Changed)->text(), QString());
    QCOMPARE(form->ComboBox1->itemText(5), QStringLiteral("6 Piano"));
    // The tone names are those the program list shows for the channel: the
    // variation's own, and the drum channel's sets.
    for (int channel : {5, 9}) {
        form->ComboBox1->setCurrentIndex(channel);
        emit form->ComboBox1->activated(channel);
        QCOMPARE(Cell(*form, channel, OverviewColumnKind::Program)->text(),
                 form->ComboBox2->currentText());
    }
}

// Index 2 in ComboBox3 turns channel 1 into a rhythm part, so its row is marked changed and its
// program cell shows the same name as the drum channel's.
void PartOverviewTest::theMarkAndTheProgramFollowTheRhythmPart() {
    const QString piano = Cell(*form, 0, OverviewColumnKind::Program)->text();
    const QString standard = Cell(*form, 9, OverviewColumnKind::Program)->text();
    QVERIFY(piano != standard);
    auto *rhythm = form->findChild<QComboBox *>(QStringLiteral("ComboBox3"));
    rhythm->setCurrentIndex(2);
    emit rhythm->activated(2);
    QCOMPARE(Cell(*form, 0, OverviewColumnKind::Changed)->text(), QStringLiteral("*"));
    QVERIFY(Cell(*form, 0, OverviewColumnKind::Changed)
                ->toolTip()
                .contains(QStringLiteral("ﾘｽﾞﾑﾊﾟｰﾄ")));
    QCOMPARE(Cell(*form, 0, OverviewColumnKind::Program)->text(), standard);
}

// Typing a name updates the selector item "1 Lead" without resizing the selector; other channels
// keep their number alone.
void PartOverviewTest::theSelectorNamesEachTrackBesideItsNumber() {
    const QRect geometry = form->ComboBox1->geometry();
    form->Edit18->setFocus();
    harness->Type(form->Edit18, QStringLiteral("Lead"));
    QCOMPARE(form->ComboBox1->itemText(0), QStringLiteral("1 Lead"));
    QCOMPARE(form->ComboBox1->itemText(1), QStringLiteral("2"));
    QCOMPARE(form->ComboBox1->geometry(), geometry);

    // The index still means the channel.
    form->ComboBox1->setCurrentIndex(1);
    emit form->ComboBox1->activated(1);
    QCOMPARE(form->CurrentChannel, 1);
    QCOMPARE(form->ComboBox1->itemText(0), QStringLiteral("1 Lead"));
    QCOMPARE(form->Edit18->text(), QString());
}

QTEST_MAIN(PartOverviewTest)
#include "PartOverviewTest.moc"
