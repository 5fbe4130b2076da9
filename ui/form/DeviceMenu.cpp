#include "ui/form/DeviceMenu.h"

#include "core/ShiftJis.h"
#include "midi/MidiOutDevice.h"
#include "ui/form/HandlerRunner.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {
const QString kCannotOpen = QStringLiteral("オープンできません");
}

void DeviceMenu::AddPortItems() {
    for (int id = 0; id < device_.NumDevs; ++id) {
        QAction *item = w_.menu->addAction(PlainCaption(FromUtf8(device_.GetDeviceName(id))));
        item->setObjectName(QStringLiteral("Device%1").arg(id));
        item->setCheckable(true);
        w_.group->addAction(item);
        QObject::connect(item, &QAction::triggered, window_, [this, item, id] {
            handlers_.Run([this, item, id] { ChangeDeveice(item, id); });
        });
    }
}

void DeviceMenu::ChangeDeveice(QAction *item, int deviceId) {
    if (device_.Open(deviceId)) {
        item->setChecked(true);
        WatchForLateFailure(true);
        return;
    }
    w_.doNotUse->setChecked(true);
    showMessage_(kCannotOpen);
}

void DeviceMenu::WatchForLateFailure(bool sayWhy) {
    device_.WhenSettled([this, sayWhy](bool opened, int portNumber) {
        if (opened)
            return;
        // Learnt on the port's own thread; the window takes it in its turn.
        QMetaObject::invokeMethod(
            window_, [this, sayWhy, portNumber] { PortFailedLate(portNumber, sayWhy); },
            Qt::QueuedConnection);
    });
}

void DeviceMenu::PortFailedLate(int portNumber, bool sayWhy) {
    // The user may have chosen another port since.
    if (!device_.IsOpen() || device_.PortNumber() != portNumber)
        return;
    device_.Close();
    w_.doNotUse->setChecked(true);
    if (sayWhy)
        showMessage_(kCannotOpen);
}

void DeviceMenu::K1Click() {
    w_.doNotUse->setChecked(true);
    device_.Close();
}
