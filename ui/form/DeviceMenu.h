#pragma once
// The device menu chooses the output port: "do not use", the built-in
// synthesizer behind "MIDI Mapper", or one of the ports the platform lists.
// A port that fails while it comes up ends as a failed choice does.

#include <QString>

#include <functional>

class CMidiOutDevice;
class HandlerRunner;
class QAction;
class QActionGroup;
class QMenu;
class QObject;

struct DeviceMenuWidgets {
    QMenu *menu;       // KMIDI1
    QAction *doNotUse; // K1
    QActionGroup *group;
};

class DeviceMenu {
  public:
    // `window` receives, in its turn, what a port learns on its own thread.
    DeviceMenu(DeviceMenuWidgets widgets, CMidiOutDevice &device, HandlerRunner &handlers,
               QObject *window, std::function<void(const QString &)> showMessage)
        : w_(widgets), device_(device), handlers_(handlers), window_(window),
          showMessage_(std::move(showMessage)) {}

    // One checkable item for each port the platform lists, which opens it.
    void AddPortItems();
    // Opens the device of a chosen item; a failure checks "do not use".
    void ChangeDeveice(QAction *item, int deviceId);
    // A port that fails after Open succeeded (the built-in synthesizer whose
    // soundfont does not load) ends as a failed open would have; only a
    // port the user chose says so.
    void WatchForLateFailure(bool sayWhy);
    void PortFailedLate(int portNumber, bool sayWhy);
    void K1Click();

  private:
    DeviceMenuWidgets w_;
    CMidiOutDevice &device_;
    HandlerRunner &handlers_;
    QObject *window_;
    std::function<void(const QString &)> showMessage_;
};
