// The device menu chooses the output port; the reset menu sends the system
// exclusive messages that put the module in a known state.

#include "ui/form/MainForm.h"
#include "core/ShiftJis.h"
#include "midi/SystemMessages.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

void TForm1::BuildDeviceMenu() {
    for (int id = 0; id < MidiOut->NumDevs; ++id) {
        QAction *item = KMIDI1->addAction(PlainCaption(FromUtf8(MidiOut->GetDeviceName(id))));
        item->setObjectName(QStringLiteral("Device%1").arg(id));
        item->setCheckable(true);
        item->setProperty("Tag", id);
        DeviceGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { RunHandler([this, item] { ChangeDeveice(item); }); });
    }
}

void TForm1::ChangeDeveice(QAction *item) {
    if (MidiOut->Open(item->property("Tag").toInt())) {
        item->setChecked(true);
        WatchForLateFailure(true);
        return;
    }
    K1->setChecked(true);
    services_.showMessage(this, QStringLiteral("オープンできません"));
}

void TForm1::WatchForLateFailure(bool sayWhy) {
    MidiOut->WhenSettled([this, sayWhy](bool opened, int portNumber) {
        if (opened)
            return;
        // Learnt on the port's own thread; the window takes it in its turn.
        QMetaObject::invokeMethod(
            this, [this, sayWhy, portNumber] { PortFailedLate(portNumber, sayWhy); },
            Qt::QueuedConnection);
    });
}

void TForm1::PortFailedLate(int portNumber, bool sayWhy) {
    // The user may have chosen another port since.
    if (!MidiOut->IsOpen() || MidiOut->PortNumber() != portNumber)
        return;
    MidiOut->Close();
    K1->setChecked(true);
    if (sayWhy)
        services_.showMessage(this, QStringLiteral("オープンできません"));
}

void TForm1::K1Click() {
    K1->setChecked(true);
    MidiOut->Close();
}

void TForm1::GMSYstemM1Click() {
    SendSystemExclusive(sysex::kGmSystemOn.data(), static_cast<int>(sysex::kGmSystemOn.size()));
}

void TForm1::GSResetS1Click() {
    SendSystemExclusive(sysex::kGsReset.data(), static_cast<int>(sysex::kGsReset.size()));
}

void TForm1::SC88Mode111Click(QAction *item) {
    const auto message = sysex::Sc88ModeMessage(item->property("Tag").toInt());
    SendSystemExclusive(message.data(), static_cast<int>(message.size()));
}
