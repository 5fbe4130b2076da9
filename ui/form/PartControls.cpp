#include "ui/form/PartControls.h"

#include "gs/ChannelTransmit.h"
#include "ui/form/EditValue.h"
#include "ui/form/HandlerRunner.h"

#include <QLineEdit>
#include <QSlider>

#include <algorithm>

namespace {
template <class Member, class Key>
const ControlPair *Find(const std::vector<ControlPair> &pairs, Member member, Key key) {
    const auto found = std::ranges::find(pairs, key, member);
    return found == pairs.end() ? nullptr : &*found;
}
} // namespace

const ControlPair *PartControls::PairOf(const QLineEdit *edit) const {
    return Find(pairs_, &ControlPair::edit, edit);
}

const ControlPair *PartControls::PairOf(const QSlider *bar) const {
    return Find(pairs_, &ControlPair::bar, bar);
}

const ControlPair *PartControls::PairOf(const PartParameter &parameter) const {
    return Find(pairs_, &ControlPair::parameter, &parameter);
}

void PartControls::EditChanged(const ControlPair &pair) {
    if (EditBeingTyped(pair.edit))
        return;
    const int value = EditValue(pair.edit);
    pair.bar->setValue(value);
    Send(pair, value);
}

void PartControls::BarChanged(const ControlPair &pair) {
    handlers_.AssignText(pair.edit, QString::number(pair.bar->sliderPosition()));
    Send(pair, EditValue(pair.edit));
}

void PartControls::Send(const ControlPair &pair, int value) {
    if (pair.parameter)
        TransmitParameter(device_, channel_, *pair.parameter, value);
}

void PartControls::Show(const TChannelData &record, Carrier carrier) {
    for (const PartParameter *parameter : ParametersCarriedBy(carrier))
        if (const ControlPair *pair = PairOf(*parameter))
            handlers_.AssignText(pair->edit, QString::number(record.*parameter->field));
}

void PartControls::Store(TChannelData &record, Carrier carrier, Unconverted unconverted) const {
    for (const PartParameter *parameter : ParametersCarriedBy(carrier))
        if (const ControlPair *pair = PairOf(*parameter))
            StoreEditValue(pair->edit, record.*parameter->field, unconverted);
}
