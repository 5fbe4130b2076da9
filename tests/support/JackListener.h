#pragma once
// A JACK client with two audio inputs that listens to another client's
// outputs: how loud they get, and the frame of the first audible sample.

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

class JackListener {
  public:
    // Anything louder than this counts as sound (-80 dBFS).
    static constexpr float kAudible = 1e-4F;

    explicit JackListener(const std::string &name);
    ~JackListener();
    JackListener(const JackListener &) = delete;
    JackListener &operator=(const JackListener &) = delete;

    bool Running() const { return client_ != nullptr; }
    // Connects every audio output of the named client to the inputs; returns
    // how many were connected.
    int Listen(const std::string &client);
    // Forgets what was heard so far.
    void Arm();
    // JACK's frame clock now, as a note sent now would see it.
    jack_nframes_t Now() const;
    jack_nframes_t PeriodFrames() const;
    double SampleRate() const;
    // The frame of the first audible sample since Arm(), once there is one.
    std::optional<jack_nframes_t> WaitForSound(std::chrono::milliseconds timeout) const;
    float Peak() const { return peak_; }

  private:
    static int Process(jack_nframes_t frames, void *listener);

    jack_client_t *client_ = nullptr;
    jack_port_t *inputs_[2]{};
    std::atomic<float> peak_{0};
    std::atomic<std::int64_t> firstAudible_{-1};
};
