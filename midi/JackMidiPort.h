#pragma once
// A MIDI output port of JACK, written by the program's own client.
//
// JACK moves MIDI in process cycles, and a message reaches the receiving port
// at the frame where the sender puts it in a cycle's buffer. So the pause after
// a system exclusive message is kept here, in frames: nothing else is placed
// less than the pause after the frame that the message went out at, whatever
// the cycle length and however the sending thread is scheduled. A cycle whose
// buffer is full leaves the rest for the next cycle instead of dropping it.

#include "WirePort.h"

#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The MIDI inputs of the running JACK server, by full name; empty when none
// runs. Never starts a server, never throws.
std::vector<std::string> ListJackMidiInputs();

class JackMidiPort final : public WirePort {
  public:
    // A port connected to the JACK MIDI input of that full name. Null when no
    // server runs, the input is gone or the connection is refused.
    static std::unique_ptr<JackMidiPort> Open(const std::string &destination);

    // Lets every queued message leave (the pause after a system exclusive
    // message included) before the port goes.
    ~JackMidiPort() override;
    JackMidiPort(const JackMidiPort &) = delete;
    JackMidiPort &operator=(const JackMidiPort &) = delete;

    // True once the server has gone away; the port then sends nothing more and
    // says nothing about it.
    bool ServerGone() const { return gone_.load(std::memory_order_acquire); }

  private:
    // Keeps libjack's own messages off the terminal for the port's lifetime:
    // after the server dies, it would report on each call.
    class QuietJack {
      public:
        QuietJack();
        ~QuietJack();
        QuietJack(const QuietJack &) = delete;
        QuietJack &operator=(const QuietJack &) = delete;

      private:
        void (*error_)(const char *);
        void (*info_)(const char *);
    };

    JackMidiPort() = default;
    bool Start(const std::string &destination);
    static int Process(jack_nframes_t frames, void *self);
    static void Shutdown(jack_status_t, const char *, void *self);
    void WriteCycle(jack_nframes_t frames);
    // Queues one message for the process thread.
    void Put(std::span<const std::uint8_t> bytes) override;
    bool WaitForCycles(std::uint64_t count);
    bool WaitUntilQueueEmpty();

    QuietJack quiet_;
    jack_client_t *client_ = nullptr;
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
};
