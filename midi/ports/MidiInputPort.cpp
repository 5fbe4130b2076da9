/*
 * Lists and opens MIDI inputs, on ALSA through RtMidi or on JACK through a client of the program's
 * own, and carries their channel messages to a callback. Messages arrive on the library's thread.
 * There Inbox::Put packs each one into four bytes of a lock-free ring buffer and posts a
 * semaphore. HandOn runs on a BackgroundWork thread: it opens the real input, drains the buffer
 * into the callback after each wake, and destroys the input once closing is set. The returned
 * BackgroundInput and the background lambda share the Inbox, so it outlives whichever of them lets
 * go first.
 */
#include "midi/ports/MidiInputPort.h"

#include "midi/MidiConstants.h"
#include "midi/ports/BackgroundWork.h"
#include "midi/ports/JackMidiPort.h"
#include "midi/ports/QuietProbing.h"

#include <RtMidi.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <string_view>

namespace {
constexpr const char *kInputPortName = "in";
// Far more than any player sends between two turns of the handing thread.
constexpr std::size_t kQueueBytes = 1 << 14;

// The program's own ports (its outputs, its listing clients) are no keyboard.
bool IsOurs(std::string_view name) {
    // A name counts as ours only when ':' or '-' follows the client name at once, so a client
    // whose name merely begins with the same letters and goes on with another letter is still
    // listed.
    const std::string_view ours = kMidiClientName;
    return name.starts_with(ours) && name.size() > ours.size() &&
           (name[ours.size()] == ':' || name[ours.size()] == '-');
}

std::unique_ptr<RtMidiIn> NewAlsaReader() {
    // Checking the sequencer device first keeps RtMidi from printing its failure and then throwing
    // on a machine without ALSA.
    if (access("/dev/snd/seq", R_OK | W_OK) != 0)
        return nullptr;
    auto in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, kMidiClientName);
    // Errors go to this no-op; callers look at port counts and isPortOpen themselves.
    in->setErrorCallback([](RtMidiError::Type, const std::string &, void *) {}, nullptr);
    return in;
}

std::vector<std::string> AlsaInputs() {
    QuietProbing quiet;
    std::vector<std::string> names;
    try {
        auto in = NewAlsaReader();
        // A null reader, meaning no sequencer, gives a count of zero, so the list comes back
        // empty.
        for (unsigned int i = 0, count = in ? in->getPortCount() : 0; i < count; ++i)
            if (auto name = in->getPortName(i); !IsOurs(name))
                names.push_back(std::move(name));
    } catch (const RtMidiError &) {
    }
    return names;
}

std::vector<std::string> JackInputs() {
    // The outputs of other JACK clients are what this program reads from, hence the output
    // listing.
    std::vector<std::string> names = ListJackMidiOutputs();
    std::erase_if(names, [](const std::string &name) { return IsOurs(name); });
    return names;
}

// What the reading thread and the handing thread share. Only the reading
// thread writes the queue and only the handing thread reads it.
struct Inbox {
    // The semaphore starts at zero, so the handing thread sleeps until the first Put or Wake.
    Inbox() : queue(jack_ringbuffer_create(kQueueBytes)) { sem_init(&wake, 0, 0); }
    ~Inbox() {
        jack_ringbuffer_free(queue);
        sem_destroy(&wake);
    }
    Inbox(const Inbox &) = delete;
    Inbox &operator=(const Inbox &) = delete;

    // On the reading thread: never waits, never allocates. A full queue drops
    // the message rather than hold up JACK's cycle.
    void Put(const unsigned char *bytes, std::size_t size) {
        // Only one- to three-byte messages that begin with a channel status byte pass; system
        // messages, messages that begin with a data byte, and anything longer are dropped here.
        if (size == 0 || size > 3 || bytes[0] < midi::kStatusBit || bytes[0] >= midi::kSysExStart)
            return;
        // Bytes are packed lowest first: note-on 0x90 0x3C 0x64 becomes 0x00643C90, and a two-byte
        // program change leaves the top two bytes zero.
        std::uint32_t message = 0;
        for (std::size_t i = 0; i < size; ++i)
            message |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
        // Writing only when all four bytes fit means the reader, which takes four bytes at a time,
        // never sees part of a message.
        if (jack_ringbuffer_write_space(queue) >= sizeof message)
            jack_ringbuffer_write(queue, reinterpret_cast<const char *>(&message), sizeof message);
        // Each post wakes the handing thread once, and it drains everything queued, so later wakes
        // may find the queue already empty.
        sem_post(&wake);
    }
    void Wake() { sem_post(&wake); }

    jack_ringbuffer_t *queue;
    sem_t wake;
    // closing ends HandOn's loop and serverGone comes from JACK's shutdown callback; both are read
    // with acquire loads on the handing thread.
    std::atomic<bool> closing{false};
    std::atomic<bool> serverGone{false};
};

// Lets HandOn hold either kind of real input and destroy it through one pointer.
class RealInput {
  public:
    virtual ~RealInput() = default;
};

class AlsaInput final : public RealInput {
  public:
    static std::unique_ptr<RealInput> Open(const std::string &name, Inbox &inbox) {
        QuietProbing quiet;
        try {
            auto in = NewAlsaReader();
            if (!in)
                return nullptr;
            // The port is looked up by exact name on each open, since an index is only good for
            // this one scan.
            for (unsigned int i = 0, count = in->getPortCount(); i < count; ++i) {
                if (in->getPortName(i) != name)
                    continue;
                // RtMidi is told to skip system exclusive, timing and active-sensing messages,
                // which Put would drop anyway.
                in->ignoreTypes(true, true, true);
                in->setCallback(Receive, &inbox);
                in->openPort(i, kInputPortName);
                if (!in->isPortOpen())
                    return nullptr;
                auto input = std::make_unique<AlsaInput>();
                input->in_ = std::move(in);
                return input;
            }
        } catch (const RtMidiError &) {
        }
        return nullptr;
    }

  private:
    // Runs on RtMidi's reader thread; the timestamp is not used.
    static void Receive(double, std::vector<unsigned char> *message, void *inbox) {
        static_cast<Inbox *>(inbox)->Put(message->data(), message->size());
    }
    std::unique_ptr<RtMidiIn> in_;
};

class JackInput final : public RealInput {
  public:
    static std::unique_ptr<RealInput> Open(const std::string &source, Inbox &inbox) {
        QuietProbing quiet;
        // When Start fails, any client it opened is closed by the destructor of the discarded
        // JackInput.
        auto input = std::make_unique<JackInput>(inbox);
        if (!input->Start(source))
            return nullptr;
        return input;
    }
    explicit JackInput(Inbox &inbox) : inbox_(inbox) {}
    ~JackInput() override { Close(); }

    // A client whose server has died is closed at once (see JackMidiPort).
    void CloseIfServerGone() {
        // This acquire load pairs with the release store in Shutdown.
        if (inbox_.serverGone.load(std::memory_order_acquire))
            Close();
    }

  private:
    bool Start(const std::string &source) {
        // Together with the JackNoStartServer flag below, this keeps a missing server from being
        // started.
        KeepJackServerFromStarting();
        client_ = jack_client_open(kMidiClientName, JackNoStartServer, nullptr);
        if (!client_)
            return false;
        port_ = jack_port_register(client_, kInputPortName, JACK_DEFAULT_MIDI_TYPE,
                                   JackPortIsInput, 0);
        if (!port_)
            return false;
        // Both callbacks are registered before jack_activate, since JACK takes them only from an
        // inactive client.
        jack_set_process_callback(client_, Process, this);
        jack_on_info_shutdown(client_, Shutdown, &inbox_);
        if (jack_activate(client_) != 0)
            return false;
        // Connecting the source output to our input needs an active client, so it comes last; a
        // refused connection makes Open return null.
        return jack_connect(client_, source.c_str(), jack_port_name(port_)) == 0;
    }
    void Close() {
        if (!client_)
            return;
        QuietProbing quiet;
        // Closing happens on the handing thread, never in JACK's callbacks; clearing client_ keeps
        // the destructor from closing twice.
        jack_client_close(client_);
        client_ = nullptr;
    }
    // Runs on JACK's process thread each cycle; the events' frame offsets are ignored, so messages
    // keep only their order.
    static int Process(jack_nframes_t frames, void *self) {
        auto *input = static_cast<JackInput *>(self);
        void *buffer = jack_port_get_buffer(input->port_, frames);
        const jack_nframes_t count = jack_midi_get_event_count(buffer);
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            // An event that fails to read is skipped.
            if (jack_midi_event_get(&event, buffer, i) == 0)
                input->inbox_.Put(event.buffer, event.size);
        }
        return 0;
    }
    // Only sets the flag and wakes the thread; the handing thread closes the client later through
    // CloseIfServerGone.
    static void Shutdown(jack_status_t, const char *, void *inbox) {
        static_cast<Inbox *>(inbox)->serverGone.store(true, std::memory_order_release);
        static_cast<Inbox *>(inbox)->Wake();
    }

    Inbox &inbox_;
    jack_client_t *client_ = nullptr;
    jack_port_t *port_ = nullptr;
};

class BackgroundInput final : public MidiInput {
  public:
    explicit BackgroundInput(std::shared_ptr<Inbox> inbox) : inbox_(std::move(inbox)) {}
    // Letting go of the input ends the handing thread's loop; that thread closes the real input
    // itself, and the shared Inbox lives on until it is done.
    ~BackgroundInput() override {
        inbox_->closing.store(true, std::memory_order_release);
        inbox_->Wake();
    }

  private:
    std::shared_ptr<Inbox> inbox_;
};

// The handing thread: opens the input, hands on what arrives until the input
// is let go of, and closes it there.
void HandOn(Inbox &inbox, MidiSystem system, const std::string &name,
            const std::function<void(std::uint32_t)> &receive) {
    // Opening here keeps a slow server from holding up anything but this thread; a failed open
    // leaves input null, and the loop still runs silently until closing.
    std::unique_ptr<RealInput> input = system == MidiSystem::Jack
                                           ? JackInput::Open(name, inbox)
                                           : AlsaInput::Open(name, inbox);
    while (!inbox.closing.load(std::memory_order_acquire)) {
        // sem_wait returns nonzero when a signal interrupts it, so it is retried until it really
        // takes a post.
        while (sem_wait(&inbox.wake) != 0) {
        }
        std::uint32_t message = 0;
        // Each wake drains everything queued; once closing is set, messages are still read out but
        // no longer handed on.
        while (jack_ringbuffer_read(inbox.queue, reinterpret_cast<char *>(&message),
                                    sizeof message) == sizeof message)
            if (!inbox.closing.load(std::memory_order_acquire))
                receive(message);
        // Only a JACK input can lose its server; the cast is null for ALSA or after a failed open.
        if (auto *jack = dynamic_cast<JackInput *>(input.get()))
            jack->CloseIfServerGone();
    }
}
} // namespace

std::vector<std::string> ListInputPorts(MidiSystem system) {
    // Any system other than ALSA lists JACK.
    return system == MidiSystem::Alsa ? AlsaInputs() : JackInputs();
}

std::unique_ptr<MidiInput> OpenMidiInput(BackgroundWork &work, MidiSystem system,
                                         std::string name,
                                         std::function<void(std::uint32_t)> receive) {
    auto inbox = std::make_shared<Inbox>();
    work.Start(
        [inbox, system, name = std::move(name), receive = std::move(receive)] {
            HandOn(*inbox, system, name, receive);
        },
        [inbox] {
            // The stop callable given to BackgroundWork sets the same flag and wakes the thread,
            // as BackgroundInput's destructor does.
            inbox->closing.store(true, std::memory_order_release);
            inbox->Wake();
        });
    return std::make_unique<BackgroundInput>(inbox);
}
