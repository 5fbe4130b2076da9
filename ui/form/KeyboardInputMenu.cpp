/*
 * Fills the input submenu from a background scan and routes the chosen input's messages to
 * KeyboardThrough on the edited channel. Callbacks from the platform's threads hold the shared
 * relay, not this, and post their work back to the window through it. The destructor calls Leave
 * on the relay before closing. Each opened input gets a fresh number, so Arrived drops a late
 * message from an input already let go of.
 */
#include "ui/form/KeyboardInputMenu.h"

#include "core/ShiftJis.h"
#include "midi/KeyboardThrough.h"
#include "midi/MidiOutDevice.h"
#include "midi/MidiPlatform.h"
#include "ui/form/HandlerRunner.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>


KeyboardInputMenu::KeyboardInputMenu(KeyboardInputWidgets widgets, MidiPlatform &platform,
                                     CMidiOutDevice &device, const int &channel,
                                     HandlerRunner &handlers, QObject *window)
    : w_(widgets), platform_(platform), channel_(channel), handlers_(handlers), window_(window),
      through_(std::make_unique<KeyboardThrough>(device)),
      relay_(std::make_shared<Relay>(this, window)) {
    // The scan starts each time the submenu is about to show, so the list catches devices that
    // have appeared since the last time.
    QObject::connect(w_.menu, &QMenu::aboutToShow, window_, [this] { ScanForInputs(); });
}

KeyboardInputMenu::~KeyboardInputMenu() {
    relay_->Leave();
    Close();
}

void KeyboardInputMenu::ScanForInputs() {
    platform_.ScanInputs([relay = relay_] {
        Relay::Post(relay, [](KeyboardInputMenu &menu) { menu.ShowInputItems(); });
    });
}

void KeyboardInputMenu::ShowInputItems() {
    if (input_ && !platform_.InputPresent(inputId_)) {
        Close();
        w_.doNotUse->setChecked(true);
    }
    // An item is made once per id and after that only hidden or shown, so each id keeps its action
    // and its connection across scans. Only ids beyond the list get a new item.
    for (int id = 0; id < platform_.InputCount(); ++id) {
        QAction *item =
            id < static_cast<int>(inputItems_.size()) ? inputItems_[id] : AddInputItem(id);
        item->setVisible(platform_.InputPresent(id));
    }
}

QAction *KeyboardInputMenu::AddInputItem(int id) {
    QAction *item = w_.menu->addAction(PlainCaption(FromUtf8(platform_.InputName(id))));
    item->setObjectName(QStringLiteral("Input%1").arg(id));
    item->setCheckable(true);
    w_.group->addAction(item);
    QObject::connect(item, &QAction::triggered, window_, [this, item, id] {
        handlers_.Run([this, item, id] { ChangeInput(item, id); });
    });
    inputItems_.push_back(item);
    return item;
}

void KeyboardInputMenu::ChangeInput(QAction *item, int inputId) {
    Close();
    // Close runs first and the number goes up before opening, so a message still queued from the
    // previous input carries the old number and is ignored.
    const int number = ++inputNumber_;
    input_ = platform_.OpenInput(inputId, [relay = relay_, number](std::uint32_t message) {
        Relay::Post(relay,
                    [number, message](KeyboardInputMenu &menu) { menu.Arrived(number, message); });
    });
    if (!input_) {
        w_.doNotUse->setChecked(true);
        return;
    }
    inputId_ = inputId;
    item->setChecked(true);
}

void KeyboardInputMenu::KI1Click() {
    w_.doNotUse->setChecked(true);
    Close();
}

void KeyboardInputMenu::Arrived(int inputNumber, std::uint32_t message) {
    if (input_ && inputNumber == inputNumber_)
        through_->Play(message, channel_);
}

void KeyboardInputMenu::FollowChannel() {
    through_->Follow(channel_);
}

void KeyboardInputMenu::Close() {
    input_.reset();
    inputId_ = -1;
    through_->EndAll();
}
