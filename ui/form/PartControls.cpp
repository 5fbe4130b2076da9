/*
 * Implements the pair and choice bookkeeping declared in the header. A handler looks its widget up
 * with PairOf or ChoiceOf, then EditChanged, BarChanged or ChoicePicked copy the value into the
 * partner widget and hand it to Send. Send transmits on whatever channel the referenced channel_
 * holds at that moment. Show and Store walk the rows of one carrier and move each field between a
 * TChannelData record and the pair or choice bound to that row. If a row has both, Store writes
 * the choice's value first and the pair's value then overwrites it.
 */
#include "ui/form/PartControls.h"

#include "gs/ChannelTransmit.h"
#include "ui/form/EditValue.h"
#include "ui/form/HandlerRunner.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

namespace {
// Linear search with a projection: member is a pointer to a ControlPair field, so the one helper
// finds by edit, by bar or by parameter. It returns the first match or null, and the pointer stays
// valid only until pairs_ grows.
template <class Member, class Key>
const ControlPair *Find(const std::vector<ControlPair> &pairs, Member member, Key key) {
    const auto found = std::ranges::find(pairs, key, member);
    return found == pairs.end() ? nullptr : &*found;
}
// Whole-text, case-insensitive match against the row's word for 0. A null parameter or a row
// without such a word gives false, so "rnd" reads as 0 but "RN" does not.
bool IsZeroText(const PartParameter *parameter, const QString &text) {
    return parameter && parameter->zeroText &&
           text.compare(QString::fromLatin1(parameter->zeroText), Qt::CaseInsensitive) == 0;
}
} // namespace

QString ShownValue(const PartParameter &parameter, int value) {
    return value == 0 && parameter.zeroText ? QString::fromLatin1(parameter.zeroText)
                                            : QString::number(value);
}

int PartControls::ValueOf(const ControlPair &pair) {
    // The word is tested first, so text that is no number never reaches EditValue.
    return IsZeroText(pair.parameter, pair.edit->text()) ? 0 : EditValue(pair.edit);
}

bool PartControls::BeingTyped(const ControlPair &pair) {
    // "R" and "RN" are on their way to "RND".
    const QString text = pair.edit->text();
    // A nonempty prefix of the word counts as still typing unless it is the whole word: with
    // "RND", "rn" gives true and "rnd" gives false. Any other text is judged by EditBeingTyped.
    if (pair.parameter && pair.parameter->zeroText && !text.isEmpty() &&
        QString::fromLatin1(pair.parameter->zeroText).startsWith(text, Qt::CaseInsensitive))
        return !IsZeroText(pair.parameter, text);
    return EditBeingTyped(pair.edit);
}

const ControlPair *PartControls::PairOf(const QLineEdit *edit) const {
    return Find(pairs_, &ControlPair::edit, edit);
}

const ControlPair *PartControls::PairOf(const QSlider *bar) const {
    return Find(pairs_, &ControlPair::bar, bar);
}

const ControlPair *PartControls::PairOf(const PartParameter &parameter) const {
    return Find(pairs_, &ControlPair::parameter, &parameter);
}

const ChoiceControl *PartControls::ChoiceOf(const PartParameter &parameter) const {
    const auto found = std::ranges::find(choices_, &parameter, &ChoiceControl::parameter);
    return found == choices_.end() ? nullptr : &*found;
}

int PartControls::ChoicePicked(const ChoiceControl &choice) {
    // Combo indices count from the row's minimum: with minimum 1, index 2 gives the value 3.
    const int value = choice.parameter->minimum + choice.box->currentIndex();
    Send(choice.parameter, value);
    return value;
}

void PartControls::EditChanged(const ControlPair &pair) {
    // Returning here leaves the bar and the module at their last value until the text is complete.
    if (BeingTyped(pair))
        return;
    const int value = ValueOf(pair);
    pair.bar->setValue(value);
    Send(pair.parameter, value);
}

void PartControls::BarChanged(const ControlPair &pair) {
    // sliderPosition rather than value, so the edit follows the knob while it is still being
    // dragged. The edit shows the row's word for 0 where the row has one, and ValueOf reads that
    // word back as 0 before sending.
    const int position = pair.bar->sliderPosition();
    handlers_.AssignText(pair.edit, pair.parameter ? ShownValue(*pair.parameter, position)
                                                   : QString::number(position));
    Send(pair.parameter, ValueOf(pair));
}

void PartControls::Send(const PartParameter *parameter, int value) {
    if (parameter)
        TransmitParameter(device_, channel_, *parameter, value);
}

void PartControls::Show(const TChannelData &record, Carrier carrier) {
    for (const PartParameter *parameter : ParametersCarriedBy(carrier)) {
        const int value = record.*parameter->field;
        if (const ControlPair *pair = PairOf(*parameter))
            handlers_.AssignText(pair->edit, ShownValue(*parameter, value));
        // Only an index that really differs is set and sent. For example, with minimum 0, value 2
        // and index already 2, nothing happens. The blocker keeps the box from running its pick
        // handler, so the value goes out once, from here.
        if (const ChoiceControl *choice = ChoiceOf(*parameter);
            choice && choice->box->currentIndex() != value - parameter->minimum) {
            const QSignalBlocker quiet(choice->box);
            choice->box->setCurrentIndex(value - parameter->minimum);
            Send(parameter, value);
        }
    }
}

void PartControls::Store(TChannelData &record, Carrier carrier, Unconverted unconverted) const {
    for (const PartParameter *parameter : ParametersCarriedBy(carrier)) {
        // A box with no selection (index -1) leaves the field as it was.
        if (const ChoiceControl *choice = ChoiceOf(*parameter);
            choice && choice->box->currentIndex() >= 0)
            record.*parameter->field = parameter->minimum + choice->box->currentIndex();
        // Checked after the choice, so if a row has both, the edit's text decides the stored
        // value.
        if (const ControlPair *pair = PairOf(*parameter)) {
            if (IsZeroText(parameter, pair->edit->text()))
                record.*parameter->field = 0;
            else
                StoreEditValue(pair->edit, record.*parameter->field, unconverted);
        }
    }
}
