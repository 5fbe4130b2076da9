// The Program group: the list of names that fits the channel and bank, and
// the handler that reloads it and sends bank select and program change.

#include "gs/ChannelTransmit.h"
#include "ui/widgets/ColumnMenu.h"
#include "ui/form/EditValue.h"
#include "core/LineList.h"
#include "ui/form/MainForm.h"
#include "catalogue/ProgramList.h"
#include "core/ShiftJis.h"

#include <QComboBox>
#include <QLineEdit>

QString TForm1::ProgramListFile(bool drumChannel, const QString &mapText, const QString &variationText) const {
    return FromUtf8(::ProgramListFile(ToUtf8(AppDir), drumChannel, ToUtf8(mapText), ToUtf8(variationText)));
}

void TForm1::LoadProgramList(const QString &path) {
    const std::vector<std::string> lines = LoadLines(ToUtf8(path));
    QStringList names;
    names.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string &line : lines)
        names.append(FromShiftJis(line));
    ComboBox2->clear();
    ComboBox2->addItems(names);
    ++ProgramListLoads;
}

int TForm1::SelectedProgram() const { return ComboBox2->currentIndex(); }

void TForm1::Edit11Change() {
    const int remembered = SelectedProgram();
    if (!ProgramReady)
        return;
    // A field without a digit yet lets the user type a new number without a message.
    if (EditBeingTyped(Edit11) || EditBeingTyped(Edit12))
        return;
    const bool drum = CurrentChannel == kDrumChannel;
    LoadProgramList(ProgramListFile(drum, Edit11->text(), Edit12->text()));
    ComboBox2->setCurrentIndex(remembered < ComboBox2->count() ? remembered : -1);
    PopupMenu1->Clear();
    // The variation is converted here only for map 1, as the list rule did.
    const bool cm64 = !drum && EditValue(Edit11) == kCm64Map && IsCm64Variation(EditValue(Edit12));
    if (!drum && !cm64)
        FillVariationMenu();
    SendShownBank();
}

void TForm1::SendShownBank() {
    const int variation = EditValue(Edit12);
    const int map = EditValue(Edit11);
    TransmitBankAndProgram(*MidiOut, CurrentChannel, map, variation, SelectedProgram());
}
