/*
 * Wraps a JACK client whose realtime callback scans both audio inputs each cycle. It keeps the
 * running peak and the frame of the first sample above kAudible in atomics that the test thread
 * reads. The constructor opens and activates the client, Listen() wires another client's outputs
 * in, and Arm() then WaitForSound() bracket one measurement.
 */
#include "tests/support/JackListener.h"

#include <cmath>
#include <thread>

JackListener::JackListener(const std::string &name) {
    jack_status_t status{};
    // JackNoStartServer makes the open fail instead of launching a server when none runs.
    client_ = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (!client_)
        return;
    const char *names[]{"in_l", "in_r"};
    for (int side = 0; side < 2; ++side)
        inputs_[side] =
            jack_port_register(client_, names[side], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    // The callback is set before activation, since JACK accepts it only on an inactive client.
    jack_set_process_callback(client_, Process, this);
    // Any failure closes the client and leaves client_ null, so Running() reports false.
    if (!inputs_[0] || !inputs_[1] || jack_activate(client_) != 0) {
        jack_client_close(client_);
        client_ = nullptr;
    }
}

JackListener::~JackListener() {
    if (client_)
        jack_client_close(client_);
}

int JackListener::Listen(const std::string &client) {
    // Matches every port whose full name starts with the client's name and a colon.
    const std::string pattern = "^" + client + ":";
    const char **outputs =
        jack_get_ports(client_, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    int connected = 0;
    for (int index = 0; outputs && outputs[index]; ++index)
        if (jack_connect(client_, outputs[index], jack_port_name(inputs_[index % 2])) == 0)
            ++connected;
    jack_free(outputs);
    return connected;
}

void JackListener::Arm() {
    peak_ = 0;
    firstAudible_ = -1;
}

jack_nframes_t JackListener::Now() const {
    return jack_frame_time(client_);
}
jack_nframes_t JackListener::PeriodFrames() const {
    return jack_get_buffer_size(client_);
}
double JackListener::SampleRate() const {
    return jack_get_sample_rate(client_);
}

std::optional<jack_nframes_t> JackListener::WaitForSound(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Polls every 2 ms, since the callback only sets the atomic and signals nothing.
    while (firstAudible_ < 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (firstAudible_ < 0)
        return std::nullopt;
    return static_cast<jack_nframes_t>(firstAudible_.load());
}

int JackListener::Process(jack_nframes_t frames, void *arg) {
    auto &listener = *static_cast<JackListener *>(arg);
    // Frame at the start of this cycle, so cycleStart + index is the frame of each sample.
    const jack_nframes_t cycleStart = jack_last_frame_time(listener.client_);
    // The peak carries over from earlier cycles until Arm() resets it, and covers both inputs.
    float peak = listener.peak_;
    for (jack_port_t *port : listener.inputs_) {
        const auto *samples = static_cast<const float *>(jack_port_get_buffer(port, frames));
        for (jack_nframes_t index = 0; index < frames; ++index) {
            const float level = std::fabs(samples[index]);
            if (level > peak)
                peak = level;
            if (level > kAudible && listener.firstAudible_ < 0)
                listener.firstAudible_ = cycleStart + index;
        }
    }
    listener.peak_ = peak;
    return 0;
}
