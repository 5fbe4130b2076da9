// The commands on the bank as a whole or on the current channel: switch,
// New, back to the default, make the default, send again.

#include "gs/ChannelTransmit.h"
#include "ui/form/MainForm.h"
#include "midi/SystemMessages.h"

#include <QComboBox>
#include <QLineEdit>
#include <utility>

namespace {
const QString kDefaultIni = QStringLiteral("default.ini");
}

void TForm1::SendChannel(int index) {
    TransmitChannel(*MidiOut, index, Channels[index]);
}

void TForm1::ComboBox1Change() {
    const int picked = ComboBox1->currentIndex();
    try {
        StoreChannel(CurrentChannel);
    } catch (...) {
        // The controls still edit the channel being left: the selector says so.
        ComboBox1->setCurrentIndex(CurrentChannel);
        throw;
    }
    CurrentChannel = picked;
    ShowChannel(picked);
}

void TForm1::New1Click() {
    SendSystemExclusive(sysex::kGsReset.data(), static_cast<int>(sysex::kGsReset.size()));
    LoadChannelIni(kDefaultIni, Channels[0]);
    SetTrackName(Channels[0], "0A");
    ComboBox1->setCurrentIndex(0);
    CurrentChannel = 0;
    ShowChannel(0);
    for (int index = 1; index < kChannelCount; ++index)
        CopyValues(Channels[0], Channels[index]);
}

void TForm1::K2Click() {
    const int current = CurrentChannel;
    LoadChannelIni(kDefaultIni, Channels[current]);
    ShowChannel(current);
    SendShownBank();
}

void TForm1::KR2Click() {
    StoreChannel(CurrentChannel);
    SendChannel(CurrentChannel);
}

void TForm1::KA1Click() {
    StoreChannel(CurrentChannel);
    for (int index = 0; index < kChannelCount; ++index)
        SendChannel(index);
}

void TForm1::KD1Click() {
    StoreChannel(CurrentChannel);
    SaveChannelIni(kDefaultIni, Channels[CurrentChannel]);
}
