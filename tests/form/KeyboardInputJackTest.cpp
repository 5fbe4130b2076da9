// A controller keyboard on JACK: a client of the test's plays into the
// window's MIDI input on a private jackd with the dummy backend, and what
// the window makes of it reaches a JACK MIDI input standing for the module,
// on the edited channel, in the next cycle. A keyboard whose client goes
// away is let go of, and another can be chosen.

#include "midi/ports/BackgroundWork.h"
#include "midi/system/SystemMidiPlatform.h"
#include "tests/support/FormHarness.h"
#include "tests/support/JackMidiReceiver.h"
#include "tests/support/JackServer.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTest>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <chrono>
#include <mutex>
#include <vector>

namespace {
using namespace std::chrono_literals;

// A keyboard as a JACK client: each message the test plays leaves at the
// start of the next cycle, whose first frame it keeps.
class JackKeyboard {
  public:
    explicit JackKeyboard(const char *name)
        : client_(jack_client_open(name, JackNoStartServer, nullptr)) {
        if (!client_)
            return;
        port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client_, Process, this);
        jack_activate(client_);
    }
    ~JackKeyboard() { Close(); }
    JackKeyboard(const JackKeyboard &) = delete;
    JackKeyboard &operator=(const JackKeyboard &) = delete;

    bool Running() const { return client_ != nullptr; }
    QString PortName() const { return QString::fromUtf8(jack_port_name(port_)); }
    jack_nframes_t Period() const { return jack_get_buffer_size(client_); }
    void Close() {
        if (client_)
            jack_client_close(client_);
        client_ = nullptr;
    }
    void Play(std::vector<jack_midi_data_t> message) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(message));
    }
    // The frame the last message played went out at, once it has.
    std::optional<jack_nframes_t> SentAt() {
        std::lock_guard lock(mutex_);
        return pending_.empty() ? sentAt_ : std::nullopt;
    }

  private:
    static int Process(jack_nframes_t frames, void *self) {
        auto *keyboard = static_cast<JackKeyboard *>(self);
        void *buffer = jack_port_get_buffer(keyboard->port_, frames);
        jack_midi_clear_buffer(buffer);
        // Never waits for the test: what it cannot take now goes next cycle.
        std::unique_lock lock(keyboard->mutex_, std::try_to_lock);
        if (!lock.owns_lock() || keyboard->pending_.empty())
            return 0;
        for (const auto &message : keyboard->pending_)
            jack_midi_event_write(buffer, 0, message.data(), message.size());
        keyboard->pending_.clear();
        keyboard->sentAt_ = jack_last_frame_time(keyboard->client_);
        return 0;
    }

    jack_client_t *client_;
    jack_port_t *port_ = nullptr;
    std::mutex mutex_;
    std::vector<std::vector<jack_midi_data_t>> pending_;
    std::optional<jack_nframes_t> sentAt_;
};

// ThreadSanitizer makes every thread it watches many times slower, the
// window's among them, which the keyboard's messages pass through: there the
// test checks where they go and that no thread races, not how soon.
#ifdef __SANITIZE_THREAD__
constexpr bool kTimed = false;
#else
constexpr bool kTimed = true;
#endif

// Lets the window take its queued calls for a while: the keyboard's
// messages reach it that way.
void Pump(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QAction *VisibleItem(const QMenu *menu, const QString &caption) {
    for (QAction *item : menu->actions())
        if (item->text() == caption && item->isVisible())
            return item;
    return nullptr;
}

// Opens the menu as the user does and waits until the item is offered.
QAction *WaitForItem(QMenu *menu, const QString &caption) {
    emit menu->aboutToShow();
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!VisibleItem(menu, caption) && std::chrono::steady_clock::now() < end)
        Pump(20ms);
    return VisibleItem(menu, caption);
}
} // namespace

class KeyboardInputJackTest : public QObject {
    Q_OBJECT
  private slots:
    void theKeyboardPlaysTheEditedChannelInTheNextCycle();
};

void KeyboardInputJackTest::theKeyboardPlaysTheEditedChannelInTheNextCycle() {
    JackServer server;
    if (!server.Running())
        QSKIP("jackd with the dummy backend does not start here");
    BackgroundWork work;
    {
        SystemMidiPlatform platform(work, {MidiSystem::Jack});
        JackMidiReceiver module("module");
        auto keys = std::make_unique<JackKeyboard>("keys");
        QVERIFY(keys->Running());
        FormHarness harness;
        harness.CopyShippedData();
        harness.platformInUse = &platform;
        TForm1 &form = harness.Start();

        QAction *output = WaitForItem(form.KMIDI1, QString::fromStdString(module.PortName()));
        QVERIFY(output);
        output->trigger();
        Pump(300ms);
        module.Rest(); // the set-up the port was opened with
        QAction *input = WaitForItem(form.MIDIIn1, keys->PortName());
        QVERIFY(input);
        input->trigger();
        Pump(300ms); // the input's client connects in the background

        // Played on channel 4 while channel 1 is edited.
        keys->Play({0x93, 0x3C, 0x64});
        Pump(150ms);
        const std::vector<Arrival> arrived = module.ReceiveTimed(1);
        QCOMPARE(arrived.size(), std::size_t{1});
        QCOMPARE(arrived[0].text, std::string("90 3C 64"));
        const auto sentAt = keys->SentAt();
        QVERIFY(sentAt);
        const auto took = static_cast<std::int32_t>(arrived[0].frame - *sentAt);
        if (kTimed)
            QVERIFY2(took >= 0 && took <= static_cast<std::int32_t>(keys->Period()),
                     qPrintable(QStringLiteral("arrived %1 frames after it was sent").arg(took)));

        // Channel 5 is chosen while the key is down: the note ends on channel 1.
        form.ComboBox1->setCurrentIndex(4);
        emit form.ComboBox1->activated(4);
        Pump(150ms);
        const auto atTheChange = module.Rest();
        QVERIFY(std::ranges::count(atTheChange, std::string("90 3C 00")) == 1);
        keys->Play({0x83, 0x3C, 0x40});
        keys->Play({0x93, 0x40, 0x64});
        Pump(150ms);
        QCOMPARE(module.Rest(), JackMidiReceiver::Texts{"94 40 64"});

        // The keyboard's client goes: the held note ends once the submenu
        // finds it gone, and another keyboard plays as the first did.
        keys->Close();
        emit form.MIDIIn1->aboutToShow();
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!form.KI1->isChecked() && std::chrono::steady_clock::now() < end)
            Pump(20ms);
        QVERIFY(form.KI1->isChecked());
        QVERIFY(!VisibleItem(form.MIDIIn1, input->text()));
        Pump(150ms);
        QCOMPARE(module.Rest(), JackMidiReceiver::Texts{"94 40 00"});
        QVERIFY(harness.errors.isEmpty());
        QVERIFY(harness.messages.isEmpty());

        JackKeyboard other("other-keys");
        QAction *second = WaitForItem(form.MIDIIn1, other.PortName());
        QVERIFY(second);
        second->trigger();
        Pump(300ms);
        other.Play({0x90, 0x30, 0x50});
        Pump(150ms);
        QCOMPARE(module.Rest(), JackMidiReceiver::Texts{"94 30 50"});
        // Closing ends the keyboard's note before the port's reset.
        form.close();
        Pump(150ms);
        const auto atTheEnd = module.Rest();
        QVERIFY(!atTheEnd.empty());
        QCOMPARE(atTheEnd.front(), std::string("94 30 00"));
    }
    QVERIFY(work.StopAll(std::chrono::milliseconds(3000)));
}

QTEST_MAIN(KeyboardInputJackTest)
#include "KeyboardInputJackTest.moc"
