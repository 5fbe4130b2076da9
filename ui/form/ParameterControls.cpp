// Showing a channel in the controls, storing it back, and the change
// handlers that keep each edit and its track bar in step and transmit.

#include "gs/ChannelData.h"
#include "gs/PartParameters.h"
#include "ui/widgets/ColumnMenu.h"
#include "ui/form/EditValue.h"
#include "ui/form/MainForm.h"
#include "core/ShiftJis.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

namespace {

struct FieldBinding {
    int edit; // "Edit<edit>"
    ValueField field;
};

const FieldBinding kSoundBindings[] = {{1, &TChannelData::VibRate}, {2, &TChannelData::VibDepth},
                                       {3, &TChannelData::VibDelay}, {4, &TChannelData::Cutoff},
                                       {6, &TChannelData::Resonance}, {7, &TChannelData::Attack},
                                       {8, &TChannelData::Decay},    {9, &TChannelData::Release}};
const FieldBinding kLevelBindings[] = {{14, &TChannelData::Volume},
                                       {15, &TChannelData::Expression},
                                       {16, &TChannelData::Reverb},
                                       {17, &TChannelData::Chorus}};

QString EditName(int number) { return QStringLiteral("Edit%1").arg(number); }

// The partner of a control ends in the same last character of its name.
QString LastCharacter(const QObject *control) { return control->objectName().right(1); }

int TagOf(const QObject *control) { return control->property("Tag").toInt(); }


} // namespace

void TForm1::ShowChannel(int index) {
    const TChannelData &record = Channels[index];
    shownTrackName_ = TrackNameOf(record);
    Edit18->setText(FromShiftJis(shownTrackName_));
    for (const FieldBinding &binding : kSoundBindings)
        AssignText(findChild<QLineEdit *>(EditName(binding.edit)), QString::number(record.*binding.field));

    ProgramReady = false;
    AssignText(Edit11, QString::number(record.Map));
    AssignText(Edit12, QString::number(record.Variation));
    LoadProgramList(ProgramListFile(index == kDrumChannel, Edit11->text(), Edit12->text()));
    ComboBox2->setCurrentIndex(record.Program >= 0 && record.Program < ComboBox2->count() ? record.Program : -1);
    ProgramReady = true;
    PopupMenu1->Clear();
    if (index != kDrumChannel)
        FillVariationMenu();

    for (const FieldBinding &binding : kLevelBindings)
        AssignText(findChild<QLineEdit *>(EditName(binding.edit)), QString::number(record.*binding.field));
}

void TForm1::StoreChannel(int index) {
    TChannelData &record = Channels[index];
    SetTrackName(record, TrackNameToStore());
    // Each field is stored right after its own conversion: an error leaves the
    // fields before it updated.
    for (const FieldBinding &binding : kSoundBindings)
        record.*binding.field = EditValue(findChild<QLineEdit *>(EditName(binding.edit)));
    record.Map = EditValue(Edit11);
    record.Variation = EditValue(Edit12);
    record.Program = ComboBox2->currentIndex();
    for (const FieldBinding &binding : kLevelBindings)
        record.*binding.field = EditValue(findChild<QLineEdit *>(EditName(binding.edit)));
}

std::string TForm1::TrackNameToStore() const {
    // A name that the user has not edited keeps the bytes it was read with,
    // also those that read as no character or as one with another code.
    if (Edit18->text() == FromShiftJis(shownTrackName_))
        return shownTrackName_;
    return ToShiftJis(HeldInShiftJis(Edit18->text()));
}

void TForm1::Edit1Change(QLineEdit *sender) {
    auto *bar = findChild<QSlider *>(QStringLiteral("TrackBar") + LastCharacter(sender));
    if (EditBeingTyped(sender))
        return;
    const int value = EditValue(sender);
    bar->setValue(value);
    if (sender != Edit5)
        MidiOut->Nrpn(CurrentChannel, kNrpnMsb, TagOf(sender), NrpnDataByte(value));
}

void TForm1::TrackBar1Change(QSlider *sender) {
    auto *edit = findChild<QLineEdit *>(QStringLiteral("Edit") + LastCharacter(sender));
    AssignText(edit, QString::number(sender->sliderPosition()));
    const int position = EditValue(edit);
    if (edit != Edit5)
        MidiOut->Nrpn(CurrentChannel, kNrpnMsb, TagOf(edit), NrpnDataByte(position));
}

void TForm1::Edit14Change(QLineEdit *sender) {
    auto *bar = findChild<QSlider *>(QStringLiteral("TrackBar1") + LastCharacter(sender));
    if (EditBeingTyped(sender))
        return;
    const int value = EditValue(sender);
    bar->setValue(value);
    MidiOut->ControlChange(CurrentChannel, TagOf(sender), value);
}

void TForm1::TrackBar14Change(QSlider *sender) {
    auto *edit = findChild<QLineEdit *>(QStringLiteral("Edit1") + LastCharacter(sender));
    AssignText(edit, QString::number(sender->sliderPosition()));
    MidiOut->ControlChange(CurrentChannel, TagOf(edit), EditValue(edit));
}
