#pragma once
// The sixteen channels and the one the controls show. The controls are the
// working copy of the current channel: a record is brought up to date from
// them only by Store, which the commands call before they need its values.

#include "gs/ChannelData.h"
#include "ui/form/EditValue.h"

#include <QString>

#include <array>
#include <string>

class CMidiOutDevice;
class HandlerRunner;
class PartControls;
class ProgramGroup;
class QComboBox;
class QLineEdit;

class ChannelEditor {
  public:
    ChannelEditor(ChannelBank &channels, int &current, QComboBox *selector, QLineEdit *trackName,
                  PartControls &parts, ProgramGroup &program, CMidiOutDevice &device)
        : channels_(channels), current_(current), selector_(selector), trackName_(trackName),
          parts_(parts), program_(program), device_(device) {}

    ChannelBank &Channels() { return channels_; }
    int Current() const { return current_; }
    TChannelData &CurrentRecord() { return channels_[current_]; }

    // Copies a record into the controls, whose handlers send what changes.
    void Show(int index);
    // Copies the controls into a record. Each field is stored right after its
    // own conversion: an error leaves the fields before it updated.
    void Store(int index);
    // Keeps what the controls hold in the current record before a command
    // replaces the channel or the whole set, so that a typed name outlives
    // it. A field that does not convert keeps its stored value.
    void Commit();
    // The sixteen records as the window shows them: the current one as its
    // controls hold it, a field that does not convert keeping its stored
    // value. Nothing is changed or raised.
    ChannelBank ShownSetUp() const;
    // Sends a whole record on its own channel.
    void Send(int index);
    // Sends all sixteen channels as the window holds them, the current one
    // as its controls show it (kept in its record where they convert). The
    // callers send a GS Reset first: the part settings at their defaults are
    // then where the module already has them.
    void SendSetUp();
    // Makes a channel the current one, in the selector too, and shows it.
    void Select(int index);
    // The selector picked another channel: the one being left is stored
    // first, and stays current if that fails.
    void SelectorChanged();

    // The user picked a channel elsewhere than in the selector (the part
    // overview): as if picked there.
    void Pick(int index);
    // A channel's track name, cut as the record keeps it: into the name
    // field if the channel is shown, else into its record.
    void Rename(int index, const QString &name);
    // Each channel's track name beside its number in the selector, from the
    // channels as shown. The index keeps its meaning; the popup widens to
    // the longest entry, while the closed box keeps the window's width and
    // elides what does not fit.
    void ShowNamesInSelector();

    // The bytes Show put into the track name, for the validator.
    const std::string &ShownTrackName() const { return shownTrackName_; }

  private:
    // Copies the controls into a record, each field right after its own
    // conversion.
    void StoreInto(TChannelData &record, Unconverted unconverted) const;
    // A record that had a part setting off its default may have left it in
    // the module, which then needs every part setting of the next record.
    void NoteOffDefault(int index);

    ChannelBank &channels_;
    int &current_;
    QComboBox *selector_;  // ComboBox1
    QLineEdit *trackName_; // Edit18
    PartControls &parts_;
    ProgramGroup &program_;
    CMidiOutDevice &device_;
    std::string shownTrackName_;
    // The name field's twelve bytes as shown, those after the terminator too.
    std::array<char, kTrackNameSize> shownNameField_{};
    // Channels whose part in the module may hold a part setting off its default.
    std::array<bool, kChannelCount> offDefaultSent_{};
};
