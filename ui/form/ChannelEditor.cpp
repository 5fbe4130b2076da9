#include "ui/form/ChannelEditor.h"

#include "core/ShiftJis.h"
#include "gs/ChannelTransmit.h"
#include "ui/form/PartControls.h"
#include "ui/form/ProgramGroup.h"

#include <QComboBox>
#include <QAbstractItemView>
#include <QLineEdit>

#include <algorithm>

void ChannelEditor::Show(int index) {
    const TChannelData &record = channels_[index];
    shownTrackName_ = TrackNameOf(record);
    std::copy(std::begin(record.TrackName), std::end(record.TrackName), shownNameField_.begin());
    trackName_->setText(FromShiftJis(shownTrackName_));
    // In this order, which is the order of what the handlers send.
    parts_.Show(record, Carrier::Nrpn);
    program_.Show(record);
    parts_.Show(record, Carrier::Controller);
    for (Carrier carrier : {Carrier::Rpn, Carrier::GsSysEx})
        parts_.Show(record, carrier);
}

void ChannelEditor::Store(int index) {
    StoreInto(channels_[index], Unconverted::Raise);
    NoteOffDefault(index);
}

void ChannelEditor::Commit() {
    StoreInto(channels_[current_], Unconverted::KeepStored);
    NoteOffDefault(current_);
}

void ChannelEditor::NoteOffDefault(int index) {
    if (!PartSettingsOffDefault(channels_[index], index).empty())
        offDefaultSent_[index] = true;
}

ChannelBank ChannelEditor::ShownSetUp() const {
    ChannelBank shown = channels_;
    StoreInto(shown[current_], Unconverted::KeepStored);
    return shown;
}

void ChannelEditor::StoreInto(TChannelData &record, Unconverted unconverted) const {
    // A name that the user has not edited keeps its field byte for byte: a
    // name of twelve bytes without a terminator, one cut inside a character
    // and whatever follows the terminator are saved again as they were read.
    if (trackName_->text() == FromShiftJis(shownTrackName_))
        std::copy(shownNameField_.begin(), shownNameField_.end(), std::begin(record.TrackName));
    else
        SetTrackName(record, ToShiftJis(HeldInShiftJis(trackName_->text())));
    parts_.Store(record, Carrier::Nrpn, unconverted);
    program_.Store(record, unconverted);
    parts_.Store(record, Carrier::Controller, unconverted);
    for (Carrier carrier : {Carrier::Rpn, Carrier::GsSysEx})
        parts_.Store(record, carrier, unconverted);
}

void ChannelEditor::Send(int index) {
    const TChannelData &record = channels_[index];
    TransmitChannel(device_, index, record,
                    offDefaultSent_[index] ? PartSettings::All : PartSettings::OffDefault);
    offDefaultSent_[index] = !PartSettingsOffDefault(record, index).empty();
}

void ChannelEditor::SendSetUp() {
    try {
        Store(current_);
    } catch (...) {
        // A control that does not convert keeps its record's value, which is
        // what the module had from it last.
    }
    offDefaultSent_.fill(false);
    for (int index = 0; index < kChannelCount; ++index)
        Send(index);
}

void ChannelEditor::Select(int index) {
    selector_->setCurrentIndex(index);
    current_ = index;
    Show(index);
}

void ChannelEditor::SelectorChanged() {
    const int picked = selector_->currentIndex();
    try {
        Store(current_);
    } catch (...) {
        // The controls still edit the channel being left: the selector says so.
        selector_->setCurrentIndex(current_);
        throw;
    }
    current_ = picked;
    Show(picked);
}

void ChannelEditor::Pick(int index) {
    selector_->setCurrentIndex(index);
    SelectorChanged();
}

void ChannelEditor::Rename(int index, const QString &name) {
    TChannelData cut{};
    SetTrackName(cut, ToShiftJis(HeldInShiftJis(name)));
    if (index == current_)
        trackName_->setText(FromShiftJis(TrackNameOf(cut)));
    else
        SetTrackName(channels_[index], TrackNameOf(cut));
}

void ChannelEditor::ShowNamesInSelector() {
    const ChannelBank shown = ShownSetUp();
    for (int index = 0; index < kChannelCount; ++index) {
        const QString name = FromShiftJis(TrackNameOf(shown[index]));
        const QString number = QString::number(index + 1);
        const QString text = name.isEmpty() ? number : number + QLatin1Char(' ') + name;
        if (selector_->itemText(index) != text)
            selector_->setItemText(index, text);
    }
    QAbstractItemView *list = selector_->view();
    list->setTextElideMode(Qt::ElideRight);
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth());
}
