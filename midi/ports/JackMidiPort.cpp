#include "midi/ports/JackMidiPort.h"

#include "midi/ports/FramePlayer.h"
#include "midi/ports/WirePort.h"
#include "midi/ports/QuietProbing.h"
#include "midi/ports/RtMidiPort.h"
#include "midi/SchedulePlaying.h"
#include "midi/SystemMessages.h"
#include "midi/WireChecks.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char *kOutputPortName = "out";
// Room for far more than resending all sixteen channels at once.
constexpr std::size_t kQueueBytes = 1 << 16;
using LengthField = std::uint16_t;

// A new connection carries data only once the server has switched to the new
// graph at the start of a later cycle; three whole cycles leave a margin.
constexpr std::uint64_t kCyclesToConnect = 3;
// What was written in a cycle reaches the receiver within the next cycle.
constexpr std::uint64_t kCyclesToDeliver = 2;
// A server that stops running cycles without dying (frozen, stopped) must not
// hang the window: waits give up after this, plus any pause still held.
constexpr auto kWaitLimit = 2s;
constexpr auto kPoll = 1ms;

// Frame times wrap around; the difference still orders them.
std::int64_t FramesFrom(jack_nframes_t from, jack_nframes_t to) {
    return static_cast<std::int32_t>(to - from);
}

jack_client_t *OpenClient() {
    KeepJackServerFromStarting();
    return jack_client_open(kMidiClientName, JackNoStartServer, nullptr);
}
} // namespace

class JackMidiPort final : public WirePort {
  public:
    static std::unique_ptr<JackMidiPort> Open(const std::string &destination);

    // Lets every queued message leave (the pause after a system exclusive
    // message included) before the port goes.
    ~JackMidiPort() override;
    JackMidiPort(const JackMidiPort &) = delete;
    JackMidiPort &operator=(const JackMidiPort &) = delete;

    // True once the server has gone away; the port then sends nothing more.
    bool ServerGone() const { return gone_.load(std::memory_order_acquire); }
    bool KeepsSysExPause() const override { return true; }
    bool Alive() override;
    // A song plays in the process callback, each message at its own frame.
    void Play(std::shared_ptr<const Schedule> schedule, std::int64_t fromNanoseconds,
              std::shared_ptr<PlaybackProgress> progress) override;
    void StopPlaying() override;

  private:
    // Where the process thread is in the buffer of the cycle it writes.
    struct CycleWriter {
        void *buffer;
        jack_nframes_t frames;
        jack_nframes_t last = 0; // events go in frame order
        int placed = 0;
        bool Write(jack_nframes_t offset, std::span<const std::uint8_t> bytes);
    };

    JackMidiPort() = default;
    bool Start(const std::string &destination);
    static int Process(jack_nframes_t frames, void *self);
    static void Shutdown(jack_status_t, const char *, void *self);
    void WriteCycle(jack_nframes_t frames);
    bool WriteScheduled(CycleWriter &writer, jack_nframes_t offset);
    bool WaitUntilLetGo();
    // Queues one message for the process thread.
    void Put(std::span<const std::uint8_t> bytes) override;
    bool WaitForCycles(std::uint64_t count);
    bool WaitUntilQueueEmpty();
    void CloseClient();

    jack_client_t *client_ = nullptr;
    bool closed_ = false; // the process thread reads client_; only this flag changes
    jack_port_t *port_ = nullptr;
    jack_ringbuffer_t *queue_ = nullptr;
    bool active_ = false;
    bool stalled_ = false; // a send found the queue full for the whole wait
    jack_nframes_t pauseFrames_ = 0;
    // Owned by the process thread: the first frame that may carry a message
    // again after the last system exclusive message.
    bool holding_ = false;
    jack_nframes_t holdUntil_ = 0;
    std::atomic<std::uint64_t> cycles_{0};
    std::atomic<bool> gone_{false};
    std::unique_ptr<FramePlayer> player_;
};

namespace {
std::vector<std::string> ListJackMidiPorts(unsigned long direction) {
    QuietProbing quiet;
    jack_client_t *client = OpenClient();
    if (!client)
        return {};
    std::vector<std::string> names;
    if (const char **ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, direction)) {
        for (const char **port = ports; *port; ++port)
            names.emplace_back(*port);
        jack_free(ports);
    }
    jack_client_close(client);
    return names;
}
} // namespace

std::vector<std::string> ListJackMidiInputs() {
    return ListJackMidiPorts(JackPortIsInput);
}

std::vector<std::string> ListJackMidiOutputs() {
    return ListJackMidiPorts(JackPortIsOutput);
}

std::unique_ptr<MidiPort> OpenJackMidiPort(const std::string &destination) {
    return JackMidiPort::Open(destination);
}

std::unique_ptr<JackMidiPort> JackMidiPort::Open(const std::string &destination) {
    std::unique_ptr<JackMidiPort> port(new JackMidiPort());
    if (!port->Start(destination))
        return nullptr;
    return port;
}

// Opening fails as a matter of course while the server or the receiver is
// away (and is retried then), so libjack's account of it is not wanted.
bool JackMidiPort::Start(const std::string &destination) {
    QuietProbing quiet;
    client_ = OpenClient();
    if (!client_)
        return false;
    const std::uint64_t rate = jack_get_sample_rate(client_);
    player_ = std::make_unique<FramePlayer>(static_cast<std::uint32_t>(rate));
    pauseFrames_ = static_cast<jack_nframes_t>(rate * sysex::kPauseMs / 1000);
    queue_ = jack_ringbuffer_create(kQueueBytes);
    port_ =
        jack_port_register(client_, kOutputPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!queue_ || !port_)
        return false;
    jack_set_process_callback(client_, Process, this);
    jack_on_info_shutdown(client_, Shutdown, this);
    if (jack_activate(client_) != 0)
        return false;
    active_ = true;
    if (jack_connect(client_, jack_port_name(port_), destination.c_str()) != 0)
        return false;
    return WaitForCycles(kCyclesToConnect);
}

JackMidiPort::~JackMidiPort() {
    StopPlaying();
    if (active_ && WaitUntilQueueEmpty())
        WaitForCycles(kCyclesToDeliver);
    // Closing deactivates first, so the process thread is done with the queue
    // before it is freed.
    CloseClient();
    if (queue_)
        jack_ringbuffer_free(queue_);
}

// A client whose server has died is closed as soon as that is known, before
// anyone hears of the loss: closing it touches the shared memory of the
// server's name, which a server started again under that name (as soon as
// the loss is heard of) sets up anew, and libjack then crashed now and then.
bool JackMidiPort::Alive() {
    if (!ServerGone())
        return true;
    CloseClient();
    return false;
}

// After the server has died libjack reports the closing as a failure.
void JackMidiPort::CloseClient() {
    if (!client_ || closed_)
        return;
    QuietProbing quiet;
    jack_client_close(client_);
    closed_ = true;
}

void JackMidiPort::Put(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > std::numeric_limits<LengthField>::max())
        return;
    const LengthField length = static_cast<LengthField>(bytes.size());
    const std::size_t needed = sizeof length + bytes.size();
    // A full queue empties cycle by cycle; wait for it rather than lose a
    // message, unless the server no longer runs cycles. Once a wait has run
    // out, the next messages do not wait again until there is room.
    const auto deadline = Clock::now() + kWaitLimit;
    while (jack_ringbuffer_write_space(queue_) < needed) {
        if (ServerGone() || stalled_ || Clock::now() >= deadline) {
            stalled_ = true;
            return;
        }
        std::this_thread::sleep_for(kPoll);
    }
    stalled_ = false;
    jack_ringbuffer_write(queue_, reinterpret_cast<const char *>(&length), sizeof length);
    jack_ringbuffer_write(queue_, reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

int JackMidiPort::Process(jack_nframes_t frames, void *self) {
    auto *port = static_cast<JackMidiPort *>(self);
    port->WriteCycle(frames);
    port->cycles_.fetch_add(1, std::memory_order_release);
    return 0;
}

void JackMidiPort::Shutdown(jack_status_t, const char *, void *self) {
    static_cast<JackMidiPort *>(self)->gone_.store(true, std::memory_order_release);
}

// Places this cycle's messages in its buffer in frame order: the song's at
// their own frames, and the queued ones in order, each no earlier than the
// frame the last system exclusive message's pause ends at. Whatever does not
// fit in this cycle stays for the next.
void JackMidiPort::WriteCycle(jack_nframes_t frames) {
    CycleWriter writer{jack_port_get_buffer(port_, frames), frames};
    jack_midi_clear_buffer(writer.buffer);
    const jack_nframes_t cycleStart = jack_last_frame_time(client_);
    // The song's end comes first in the cycle that gives it up, before
    // anything sent after stopping.
    player_->BeginCycle(cycleStart, [&](std::uint32_t message) {
        writer.Write(0, ShortMessageOnWire(message).Bytes());
    });
    // Dropped as soon as it has passed, so that frame times that wrap around
    // never compare with a stale hold.
    if (holding_ && FramesFrom(cycleStart, holdUntil_) <= 0)
        holding_ = false;
    jack_nframes_t offset =
        holding_ ? static_cast<jack_nframes_t>(FramesFrom(cycleStart, holdUntil_)) : 0;
    bool queueBlocked = false;
    LengthField length = 0;
    for (;;) {
        const std::int64_t scheduled = player_->NextOffset(cycleStart);
        const bool queued =
            !queueBlocked && offset < frames &&
            jack_ringbuffer_peek(queue_, reinterpret_cast<char *>(&length), sizeof length) ==
                sizeof length &&
            jack_ringbuffer_read_space(queue_) >= sizeof length + length;
        if (scheduled >= 0 && (!queued || scheduled < std::max(offset, writer.last))) {
            if (!WriteScheduled(writer, static_cast<jack_nframes_t>(scheduled)))
                break; // the cycle's buffer is full
            continue;
        }
        if (!queued)
            break;
        const jack_nframes_t at = std::max(offset, writer.last);
        jack_midi_data_t *data = jack_midi_event_reserve(writer.buffer, at, length);
        if (!data && writer.placed > 0) {
            queueBlocked = true; // the message waits for the next cycle
            continue;
        }
        jack_ringbuffer_read_advance(queue_, sizeof length);
        if (!data) {
            // Larger than any cycle's buffer: it can never go out.
            jack_ringbuffer_read_advance(queue_, length);
            continue;
        }
        ++writer.placed;
        writer.last = at;
        jack_ringbuffer_read(queue_, reinterpret_cast<char *>(data), length);
        offset = at;
        if (data[0] == midi::kSysExStart && sysex::PausesAfter(std::span(data, length))) {
            holding_ = true;
            holdUntil_ = cycleStart + offset + pauseFrames_;
            offset += pauseFrames_;
        }
    }
    player_->EndCycle(cycleStart + frames);
}

bool JackMidiPort::CycleWriter::Write(jack_nframes_t offset, std::span<const std::uint8_t> bytes) {
    const jack_nframes_t at = std::max(offset, last);
    if (at >= frames)
        return false;
    if (jack_midi_event_write(buffer, at, bytes.data(), bytes.size()) != 0)
        return false;
    last = at;
    ++placed;
    return true;
}

bool JackMidiPort::WriteScheduled(CycleWriter &writer, jack_nframes_t offset) {
    const Schedule &schedule = player_->Playing();
    const TimedMessage &message = player_->Next();
    if (offset >= writer.frames)
        return false;
    bool written = true;
    if (message.sysex >= 0) {
        if (static_cast<std::size_t>(message.sysex) < schedule.sysex.size())
            written = writer.Write(offset, schedule.sysex[message.sysex]);
    } else {
        const auto onWire = ShortMessageOnWire(message.shortMessage);
        if (wire::IsChannelMessage(onWire.Bytes()))
            written = writer.Write(offset, onWire.Bytes());
    }
    if (written)
        player_->Advance();
    return written;
}

void JackMidiPort::Play(std::shared_ptr<const Schedule> schedule, std::int64_t fromNanoseconds,
                        std::shared_ptr<PlaybackProgress> progress) {
    StopPlaying();
    if (!schedule || !progress || !player_ || ServerGone()) {
        if (progress)
            progress->finished = true;
        return;
    }
    player_->HandOver(std::move(schedule), fromNanoseconds, std::move(progress));
}

// The process thread ends the song's notes and silences the channels in the
// cycle where it lets go of the song, so nothing of the song can follow them.
void JackMidiPort::StopPlaying() {
    if (!player_ || !player_->HandedOver())
        return;
    player_->Withdraw();
    if (WaitUntilLetGo())
        return;
    // A server that died ends the process thread once the client closes.
    if (ServerGone())
        CloseClient();
    player_->Discard(closed_ || !active_);
}

bool JackMidiPort::WaitUntilLetGo() {
    const auto deadline = Clock::now() + kWaitLimit;
    while (!player_->LetGo()) {
        if (ServerGone() || Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

bool JackMidiPort::WaitForCycles(std::uint64_t count) {
    const std::uint64_t target = cycles_.load(std::memory_order_acquire) + count;
    const auto deadline = Clock::now() + kWaitLimit;
    while (cycles_.load(std::memory_order_acquire) < target) {
        if (ServerGone() || Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

bool JackMidiPort::WaitUntilQueueEmpty() {
    const auto pause = std::chrono::milliseconds(sysex::kPauseMs);
    const auto deadline = Clock::now() + kWaitLimit + pause;
    while (jack_ringbuffer_read_space(queue_) > 0) {
        if (ServerGone() || Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}
