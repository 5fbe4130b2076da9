#pragma once
// The device menu's "MIDI入力" submenu: a controller keyboard on one of the
// platform's MIDI inputs plays the channel being edited (KeyboardThrough
// does the routing). The inputs are looked for in the background each time
// the submenu opens. An input that has gone is a normal state: the submenu
// stops offering it and, if it was the chosen one, lets go of it and checks
// "do not use". What arrives reaches the window as a queued call, and only
// while the input it came from is still the chosen one.

#include "ui/form/WindowTurn.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMidiOutDevice;
class HandlerRunner;
class KeyboardThrough;
class MidiInput;
class MidiPlatform;
class QAction;
class QActionGroup;
class QMenu;
class QObject;

struct KeyboardInputWidgets {
    QMenu *menu;       // MIDIIn1
    QAction *doNotUse; // KI1
    QActionGroup *group;
};

class KeyboardInputMenu {
  public:
    KeyboardInputMenu(KeyboardInputWidgets widgets, MidiPlatform &platform, CMidiOutDevice &device,
                      const int &channel, HandlerRunner &handlers, QObject *window);
    // Lets go of the input; notes it holds end.
    ~KeyboardInputMenu();
    KeyboardInputMenu(const KeyboardInputMenu &) = delete;
    KeyboardInputMenu &operator=(const KeyboardInputMenu &) = delete;

    void ScanForInputs();
    // Opens the input of a chosen item; an input that is not there checks
    // "do not use" again.
    void ChangeInput(QAction *item, int inputId);
    // "Do not use": lets go of the input, ending what it holds.
    void KI1Click();
    // After every user action: a note held across a change of the edited
    // channel ends on the channel it sounds on.
    void FollowChannel();
    bool IsOpen() const { return input_ != nullptr; }

  private:
    // What the input's and the scan's threads report through.
    using Relay = WindowTurn<KeyboardInputMenu>;
    void Arrived(int inputNumber, std::uint32_t message);
    void ShowInputItems();
    QAction *AddInputItem(int id);
    void Close();

    KeyboardInputWidgets w_;
    MidiPlatform &platform_;
    const int &channel_;
    HandlerRunner &handlers_;
    QObject *window_;
    std::unique_ptr<KeyboardThrough> through_;
    std::unique_ptr<MidiInput> input_;
    int inputId_ = -1;
    // Counts the inputs opened, so that a message from one let go of is not
    // played as if from the one open now.
    int inputNumber_ = 0;
    std::vector<QAction *> inputItems_;
    std::shared_ptr<Relay> relay_;
};
