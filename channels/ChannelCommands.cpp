// The commands on the bank as a whole or on the current channel: switch,
// New, back to the default, make the default, send again.

#include "ChannelTransmit.h"
#include "MainForm.h"
#include "SystemMessages.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
const QString kDefaultIni = QStringLiteral("default.ini");
}

// Points the device at another channel just for this send, then restores the channel picked in the
// combo box, which the other handlers take as the current one.
void TForm1::SendChannel(int index) {
    MidiOut->Channel = index;
    TransmitChannel(*MidiOut, Channels[index]);
    MidiOut->Channel = ComboBox1->currentIndex();
}

void TForm1::ComboBox1Change() {
    // The values on screen are stored into the channel being left before the device switches, so
    // unsaved edits there are kept.
    StoreChannel(MidiOut->Channel);
    const int picked = ComboBox1->currentIndex();
    MidiOut->Channel = picked;
    ShowChannel(picked);
}

void TForm1::New1Click() {
    // GS Reset goes out before default.ini is loaded into channel 0 and channel 0 is paired with
    // each other channel in CopyValues.
    SendSystemExclusive(sysex::kGsReset.data(), static_cast<int>(sysex::kGsReset.size()));
    LoadChannelIni(kDefaultIni, Channels[0]);
    SetTrackName(Channels[0], "0A");
    ComboBox1->setCurrentIndex(0);
    MidiOut->Channel = 0;
    ShowChannel(0);
    for (int index = 1; index < kChannelCount; ++index)
        CopyValues(Channels[0], Channels[index]);
}

void TForm1::K2Click() {
    const int current = MidiOut->Channel;
    // Reloads default.ini over the current channel only, then calls SendShownBank.
    LoadChannelIni(kDefaultIni, Channels[current]);
    ShowChannel(current);
    SendShownBank();
}

void TForm1::KR2Click() {
    StoreChannel(MidiOut->Channel);
    SendChannel(MidiOut->Channel);
}

void TForm1::KA1Click() {
    // Stores first so that the current channel's on-screen edits are part of what all
    // kChannelCount channels send.
    StoreChannel(MidiOut->Channel);
    for (int index = 0; index < kChannelCount; ++index)
        SendChannel(index);
}

void TForm1::KD1Click() {
    // Stores first so that default.ini gets the values as shown, not the last stored ones.
    StoreChannel(MidiOut->Channel);
    SaveChannelIni(kDefaultIni, Channels[MidiOut->Channel]);
}
