/*
 * Chooses and watches the MIDI output port behind the device menu. Reports from the device's own
 * threads are posted through relay_ and run on the menu in the window's turn: a finished scan, a
 * late open failure, or a change of connection. Each report about a port first checks that the
 * port is still the open one. Port items are made by index as scans find more devices; in this
 * code they are only hidden, never removed. Opens the user triggers, and the set-up resent after a
 * reconnect, run through HandlerRunner.
 */
#include "ui/form/DeviceMenu.h"

#include "core/ShiftJis.h"
#include "midi/MidiOutDevice.h"
#include "ui/form/HandlerRunner.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {
const QString kCannotOpen = QStringLiteral("オープンできません");
const QString kConnectionLost =
    QStringLiteral("MIDIﾃﾞﾊﾞｲｽとの接続が切れました。戻りしだい再接続します");

// The cause of a failure of the built-in synthesizer, for its message.
QString CauseOf(PortProblem problem) {
    switch (problem) {
    case PortProblem::NoSoundFont:
        return QStringLiteral("ｻｳﾝﾄﾞﾌｫﾝﾄを読み込めません");
    case PortProblem::NoAudioOutput:
        return QStringLiteral("ｵｰﾃﾞｨｵ出力を開けません");
    default:
        return {};
    }
}

} // namespace

DeviceMenu::DeviceMenu(DeviceMenuWidgets widgets, CMidiOutDevice &device, HandlerRunner &handlers,
                       QObject *window, DeviceMenuServices services)
    : w_(widgets), device_(device), handlers_(handlers), window_(window),
      services_(std::move(services)), relay_(std::make_shared<Relay>(this, window)) {
    // Each opening of the menu starts a scan. The window is the connection's context, so the link
    // lasts as long as the window.
    QObject::connect(w_.menu, &QMenu::aboutToShow, window_, [this] { ScanForPorts(); });
}

DeviceMenu::~DeviceMenu() {
    relay_->Leave();
}

std::function<void(std::function<void(DeviceMenu &)>)> DeviceMenu::InWindowTurn() const {
    // Each returned function holds its own shared copy of the relay, not a pointer to the menu. A
    // device thread may therefore keep it after the menu is destroyed.
    return [relay = relay_](std::function<void(DeviceMenu &)> work) {
        Relay::Post(relay, std::move(work));
    };
}

void DeviceMenu::ScanForPorts() {
    // The scan's callback may run off the window's thread, so it only posts, and ShowPortItems
    // runs in the window's turn.
    device_.ScanDevices([post = InWindowTurn()] { post([](DeviceMenu &menu) { menu.ShowPortItems(); }); });
}

void DeviceMenu::ShowPortItems() {
    device_.UpdateDeviceCount();
    // Ids below portItems_.size() reuse their item, and each higher id gets a new one, so item N
    // always stands for port N. With 3 items and NumDevs at 5, ids 3 and 4 get new items.
    for (int id = 0; id < device_.NumDevs; ++id) {
        QAction *item = id < static_cast<int>(portItems_.size()) ? portItems_[id] : AddPortItem(id);
        // The chosen port stays in view while it is gone, so that the menu
        // still says what is chosen.
        item->setVisible(device_.DevicePresent(id) || item->isChecked());
    }
}

QAction *DeviceMenu::AddPortItem(int id) {
    QAction *item = w_.menu->addAction(PlainCaption(FromUtf8(device_.GetDeviceName(id))));
    item->setObjectName(QStringLiteral("Device%1").arg(id));
    item->setCheckable(true);
    w_.group->addAction(item);
    // item and id are copied into the lambda. Running through handlers_ makes the choice a user
    // action like any other handler.
    QObject::connect(item, &QAction::triggered, window_, [this, item, id] {
        handlers_.Run([this, item, id] { ChangeDeveice(item, id); });
    });
    portItems_.push_back(item);
    return item;
}

void DeviceMenu::OpenMapper() {
    if (device_.Open(kDefaultDevice))
        WatchPort(false);
    else
        w_.doNotUse->setChecked(true);
}

void DeviceMenu::ChangeDeveice(QAction *item, int deviceId) {
    if (device_.Open(deviceId)) {
        item->setChecked(true);
        WatchPort(true);
        // Whatever module is behind the port has not heard the window yet.
        services_.sendSetUp();
        return;
    }
    w_.doNotUse->setChecked(true);
    services_.showMessage(kCannotOpen);
}

void DeviceMenu::WatchPort(bool sayWhy) {
    // Cleared so that the first loss of the newly opened port is told.
    lossTold_ = false;
    device_.WhenSettled([post = InWindowTurn(), sayWhy](bool opened, int portNumber) {
        // A port that settles open needs nothing; only a failure is posted.
        if (!opened)
            post([sayWhy, portNumber](DeviceMenu &menu) { menu.PortFailedLate(portNumber, sayWhy); });
    });
    device_.WhenConnectionChanges([post = InWindowTurn()](bool connected, int portNumber) {
        post([connected, portNumber](DeviceMenu &menu) { menu.ConnectionChanged(connected, portNumber); });
    });
}

bool DeviceMenu::IsTheOpenPort(int portNumber) const {
    // The user may have chosen another port since.
    return device_.IsOpen() && device_.PortNumber() == portNumber;
}

void DeviceMenu::PortFailedLate(int portNumber, bool sayWhy) {
    // A report about a port that is no longer the open one is dropped.
    if (!IsTheOpenPort(portNumber))
        return;
    const PortProblem problem = device_.Problem();
    const QString detail = QString::fromStdString(device_.ProblemDetail());
    const QString cause = CauseOf(problem);
    device_.Close();
    w_.doNotUse->setChecked(true);
    // An internal error is shown as an error box whatever sayWhy says. Other problems are told
    // only when sayWhy is set, with the cause on a second line when CauseOf names one.
    if (problem == PortProblem::InternalError)
        services_.showError(detail + QLatin1Char('.'));
    else if (sayWhy)
        services_.showMessage(cause.isEmpty() ? kCannotOpen : kCannotOpen + QLatin1Char('\n') + cause);
}

void DeviceMenu::ConnectionChanged(bool connected, int portNumber) {
    if (!IsTheOpenPort(portNumber))
        return;
    // Once the receiver is back, the whole set-up is sent again, and the next loss will be told
    // again.
    if (connected) {
        lossTold_ = false;
        handlers_.Run(services_.sendSetUp);
        return;
    }
    if (lossTold_)
        return;
    lossTold_ = true;
    services_.showMessage(kConnectionLost);
}

// Any open port is closed and "do not use" is checked, without a message.
void DeviceMenu::K1Click() {
    w_.doNotUse->setChecked(true);
    device_.Close();
}
