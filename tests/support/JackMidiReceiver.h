#pragma once
// A JACK MIDI input port made by a test, standing for a sound module: it
// keeps everything it receives, system exclusive messages included, with the
// frame each arrived at, as jack_midi_dump does.

#include "tests/support/RecordingMidiPlatform.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace jack_receiver_detail {
using namespace std::chrono_literals;
inline constexpr auto kArrivalTimeout = 3s;
// Long enough for several JACK cycles, so a message that was going to come
// would have come.
inline constexpr auto kQuietPeriod = 300ms;
} // namespace jack_receiver_detail

// One message as it reached the receiving port, with the frame it arrived at.
struct Arrival {
    std::string text;
    jack_nframes_t frame;
};

// A JACK MIDI input port made by the test. It keeps everything it receives,
// SysEx included, with the frame of each message, as jack_midi_dump does.
class JackMidiReceiver {
  public:
    using Texts = std::vector<std::string>;
    explicit JackMidiReceiver(const std::string &client)
        : client_(jack_client_open(client.c_str(), JackNoStartServer, nullptr)) {
        if (!client_)
            throw std::runtime_error("no JACK client " + client);
        port_ = jack_port_register(client_, kPort, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, Process, this);
        jack_activate(client_);
    }
    ~JackMidiReceiver() { jack_client_close(client_); }
    JackMidiReceiver(const JackMidiReceiver &) = delete;
    JackMidiReceiver &operator=(const JackMidiReceiver &) = delete;

    std::string PortName() const { return jack_port_name(port_); }
    jack_nframes_t SampleRate() const { return jack_get_sample_rate(client_); }
    // How often the server's frame clock has jumped past a cycle so far. A
    // server without realtime priority that wakes up late skips the cycles it
    // missed, and a message held for a pause then lands at the start of the
    // next cycle that does run: later than the pause, as late as the server.
    int SkippedCycles() const { return skips_.load(); }

    // The next count messages, or fewer when they do not come in time.
    Texts Receive(std::size_t count) { return TextsOf(ReceiveTimed(count)); }
    std::vector<Arrival> ReceiveTimed(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + jack_receiver_detail::kArrivalTimeout;
        while (Waiting() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return Take(count);
    }
    // Whatever else arrives within the quiet period.
    Texts Rest() {
        std::this_thread::sleep_for(jack_receiver_detail::kQuietPeriod);
        return TextsOf(Take(Waiting()));
    }

  private:
    static constexpr const char *kPort = "in";

    static int Process(jack_nframes_t frames, void *self) {
        auto *receiver = static_cast<JackMidiReceiver *>(self);
        void *buffer = jack_port_get_buffer(receiver->port_, frames);
        const jack_nframes_t cycleStart = jack_last_frame_time(receiver->client_);
        if (receiver->cycles_++ > 0 && cycleStart != receiver->lastCycleStart_ + frames)
            ++receiver->skips_;
        receiver->lastCycleStart_ = cycleStart;
        const jack_nframes_t count = jack_midi_get_event_count(buffer);
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) == 0)
                receiver->unseen_.push_back(
                    {HexText({event.buffer, event.buffer + event.size}), cycleStart + event.time});
        }
        // Never waits for the test's thread: a callback that blocks past its
        // cycle is skipped by the server, and whatever that cycle carried is
        // lost to the receiver. What cannot be handed over now goes next time.
        std::unique_lock lock(receiver->mutex_, std::try_to_lock);
        if (lock.owns_lock()) {
            receiver->arrived_.insert(receiver->arrived_.end(), receiver->unseen_.begin(),
                                      receiver->unseen_.end());
            receiver->unseen_.clear();
        }
        return 0;
    }
    std::size_t Waiting() {
        std::lock_guard lock(mutex_);
        return arrived_.size();
    }
    std::vector<Arrival> Take(std::size_t count) {
        std::lock_guard lock(mutex_);
        const auto end =
            arrived_.begin() + static_cast<std::ptrdiff_t>(std::min(count, arrived_.size()));
        std::vector<Arrival> taken(arrived_.begin(), end);
        arrived_.erase(arrived_.begin(), end);
        return taken;
    }
    static Texts TextsOf(const std::vector<Arrival> &arrivals) {
        Texts texts;
        for (const Arrival &arrival : arrivals)
            texts.push_back(arrival.text);
        return texts;
    }

    jack_client_t *client_;
    jack_port_t *port_ = nullptr;
    std::mutex mutex_;
    std::vector<Arrival> arrived_;
    // Only the process callback touches these three.
    std::vector<Arrival> unseen_;
    std::uint64_t cycles_ = 0;
    jack_nframes_t lastCycleStart_ = 0;
    std::atomic<int> skips_{0};
};

