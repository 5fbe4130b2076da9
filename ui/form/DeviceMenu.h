#pragma once
// The device menu chooses the output port: "do not use", the built-in
// synthesizer behind "MIDI Mapper", or one of the ports the platform lists.
// Ports come up, fail and lose their receiver in the background; the menu
// hears of it in the window's turn. A port that fails while it comes up ends
// as a failed choice does. Ports are looked for in the background at the
// start and each time the menu opens, so that ports that appear later are
// offered too.

#include "ui/form/WindowTurn.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CMidiOutDevice;
class HandlerRunner;
class QAction;
class QActionGroup;
class QMenu;
class QObject;

struct DeviceMenuWidgets {
    QMenu *menu;       // KMIDI1
    QAction *doNotUse; // K1
    QAction *mapper;   // MIDI1
    QActionGroup *group;
};

struct DeviceMenuServices {
    std::function<void(const QString &)> showMessage;
    // The stop-icon box of an error that ended a user action.
    std::function<void(const QString &)> showError;
    // Sends the window's whole set-up, as to a module that has just started.
    std::function<void()> sendSetUp;
};

class DeviceMenu {
  public:
    // `window` receives, in its turn, what a port learns on its own thread.
    DeviceMenu(DeviceMenuWidgets widgets, CMidiOutDevice &device, HandlerRunner &handlers,
               QObject *window, DeviceMenuServices services);
    // Waits for a report that is being handed over, so that none reaches
    // the menu once it is gone.
    ~DeviceMenu();
    DeviceMenu(const DeviceMenu &) = delete;
    DeviceMenu &operator=(const DeviceMenu &) = delete;

    // Looks for ports in the background; their items follow.
    void ScanForPorts();
    // The start-up's device: the built-in synthesizer. A failure checks "do
    // not use" without a message, and the mapper's item names the cause.
    void OpenMapper();
    // Opens the device of a chosen item and sends it the window's whole
    // set-up; a failure checks "do not use".
    void ChangeDeveice(QAction *item, int deviceId);
    void K1Click();

  private:
    // What the threads of ports and scans report through.
    using Relay = WindowTurn<DeviceMenu>;
    // Runs `work` on the menu in the window's turn, if the menu is still there.
    std::function<void(std::function<void(DeviceMenu &)>)> InWindowTurn() const;

    // One checkable item for each port the platform lists, which opens it;
    // the items of ports that have gone are hidden.
    void ShowPortItems();
    QAction *AddPortItem(int id);
    // A port that fails after Open succeeded (the built-in synthesizer whose
    // soundfont does not load) ends as a failed open would have; only a
    // port the user chose says so.
    void WatchPort(bool sayWhy);
    void PortFailedLate(int portNumber, bool sayWhy);
    void ConnectionChanged(bool connected, int portNumber);
    void SayWhyItFailed();
    bool IsTheOpenPort(int portNumber) const;

    DeviceMenuWidgets w_;
    CMidiOutDevice &device_;
    HandlerRunner &handlers_;
    QObject *window_;
    DeviceMenuServices services_;
    std::vector<QAction *> portItems_;
    // The lost connection has been told about: once until it is back.
    bool lossTold_ = false;
    std::shared_ptr<Relay> relay_;
};
