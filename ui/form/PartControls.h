#pragma once
// The window's edit and track bar pairs, each bound to its row of the part
// table (the velocity pair of the preview keyboard has no row). A pair keeps
// its edit and bar in step and sends its row's message on every change; the
// handlers find a pair by its widgets, never by their names.

#include "gs/ChannelData.h"
#include "gs/PartParameters.h"
#include "ui/form/EditValue.h"

#include <vector>

class CMidiOutDevice;
class HandlerRunner;
class QComboBox;
class QLineEdit;
class QSlider;
class QString;

// The text of a value in a parameter's edit: the number, or the row's own
// word for 0 ("RND" for a random pan).
QString ShownValue(const PartParameter &parameter, int value);

struct ControlPair {
    const PartParameter *parameter; // null: the pair sends nothing
    QLineEdit *edit;
    QSlider *bar;
};

// A setting of a few named states, shown as a list of its row's choices.
struct ChoiceControl {
    const PartParameter *parameter;
    QComboBox *box;
};

class PartControls {
  public:
    PartControls(HandlerRunner &handlers, CMidiOutDevice &device, const int &channel)
        : handlers_(handlers), device_(device), channel_(channel) {}

    void Bind(ControlPair pair) { pairs_.push_back(pair); }
    void Bind(ChoiceControl choice) { choices_.push_back(choice); }
    const std::vector<ControlPair> &Pairs() const { return pairs_; }
    const std::vector<ChoiceControl> &Choices() const { return choices_; }
    // The pair of an edit or a bar; null for a widget of no pair.
    const ControlPair *PairOf(const QLineEdit *edit) const;
    const ControlPair *PairOf(const QSlider *bar) const;
    const ControlPair *PairOf(const PartParameter &parameter) const;
    const ChoiceControl *ChoiceOf(const PartParameter &parameter) const;

    // Text typed or assigned: the bar follows and the value is sent. An edit
    // without a digit yet waits for one.
    void EditChanged(const ControlPair &pair);
    // The user moved the bar: the edit follows (which sends), then the
    // value is sent once more.
    void BarChanged(const ControlPair &pair);
    // The user picked a choice: its value is sent and returned.
    int ChoicePicked(const ChoiceControl &choice);

    // Shows or stores the record's fields of one carrier's rows. Each field
    // is stored right after its own conversion: an error leaves the fields
    // before it updated. A choice shown anew is sent, as an edit whose text
    // changes sends its value.
    void Show(const TChannelData &record, Carrier carrier);
    void Store(TChannelData &record, Carrier carrier,
               Unconverted unconverted = Unconverted::Raise) const;

  private:
    void Send(const PartParameter *parameter, int value);
    // The edit's value, its row's word for 0 read as 0.
    static int ValueOf(const ControlPair &pair);
    static bool BeingTyped(const ControlPair &pair);

    HandlerRunner &handlers_;
    CMidiOutDevice &device_;
    const int &channel_;
    std::vector<ControlPair> pairs_;
    std::vector<ChoiceControl> choices_;
};
