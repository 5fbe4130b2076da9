#include "RtMidiPort.h"

#include "QuietProbing.h"

#include <jack/jack.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {
constexpr const char *kAlsaSequencer = "/dev/snd/seq";
constexpr const char *kOutputPortName = "out";

// Without the sequencer device RtMidi's ALSA constructor prints its failure
// before it throws; looking first keeps a machine without ALSA quiet.
bool AlsaSequencerPresent() {
    return access(kAlsaSequencer, R_OK | W_OK) == 0;
}

using Microseconds = std::chrono::microseconds;
// JACK delivers in its process cycles, so a port must give it a few of them
// at both ends: a new connection carries data only once the server has
// switched to the new graph at the start of a later cycle, and messages still
// queued when RtMidi closes the port are dropped. Two cycles would do; the
// rest is margin.
constexpr int kCyclesToSettle = 4;

// The length of one JACK process cycle; nothing when no server runs. Asking
// JACK first also keeps a machine without it quiet: RtMidi's JACK constructor
// prints a warning before any error callback can be set.
std::optional<Microseconds> JackCycle() {
    jack_client_t *client = jack_client_open(kMidiClientName, JackNoStartServer, nullptr);
    if (!client)
        return std::nullopt;
    const auto frames = static_cast<std::int64_t>(jack_get_buffer_size(client));
    const auto rate = static_cast<std::int64_t>(jack_get_sample_rate(client));
    jack_client_close(client);
    return Microseconds(rate > 0 ? frames * 1'000'000 / rate : 0);
}

bool SystemPresent(MidiSystem system) {
    return system == MidiSystem::Alsa ? AlsaSequencerPresent() : JackCycle().has_value();
}

Microseconds SettlingTime(MidiSystem system) {
    if (system != MidiSystem::Jack)
        return Microseconds(0);
    return kCyclesToSettle * JackCycle().value_or(Microseconds(0));
}

RtMidi::Api ApiOf(MidiSystem system) {
    return system == MidiSystem::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

// Once a callback is set, RtMidi hands its errors and warnings to it instead
// of printing or throwing them; every caller checks the state it needs.
void IgnoreError(RtMidiError::Type, const std::string &, void *) {}

std::unique_ptr<RtMidiOut> NewClient(MidiSystem system) {
    KeepJackServerFromStarting();
    if (!SystemPresent(system))
        return nullptr;
    auto out = std::make_unique<RtMidiOut>(ApiOf(system), kMidiClientName);
    out->setErrorCallback(IgnoreError, nullptr);
    return out;
}

std::vector<std::string> PortNames(RtMidiOut &out) {
    std::vector<std::string> names;
    const unsigned int count = out.getPortCount();
    for (unsigned int i = 0; i < count; ++i)
        names.push_back(out.getPortName(i));
    return names;
}
} // namespace

std::vector<std::string> ListOutputPorts(MidiSystem system) {
    QuietProbing quiet;
    try {
        auto out = NewClient(system);
        return out ? PortNames(*out) : std::vector<std::string>{};
    } catch (const RtMidiError &) {
        return {};
    }
}

std::unique_ptr<RtMidiPort> RtMidiPort::Open(MidiSystem system, const std::string &portName) {
    QuietProbing quiet;
    try {
        auto out = NewClient(system);
        if (!out)
            return nullptr;
        const auto names = PortNames(*out);
        for (unsigned int i = 0; i < names.size(); ++i) {
            if (names[i] != portName)
                continue;
            out->openPort(i, kOutputPortName);
            if (!out->isPortOpen())
                return nullptr;
            const auto settling = SettlingTime(system);
            std::this_thread::sleep_for(settling);
            return std::unique_ptr<RtMidiPort>(new RtMidiPort(std::move(out), settling));
        }
    } catch (const RtMidiError &) {
    }
    return nullptr;
}

RtMidiPort::~RtMidiPort() {
    if (sent_)
        std::this_thread::sleep_for(settling_);
}

void RtMidiPort::SendShort(std::uint32_t message) {
    const auto bytes = ShortMessageBytes(message);
    if (!wire::IsChannelMessage(bytes))
        return;
    sounding_.Follow(bytes);
    Send(bytes);
}

void RtMidiPort::SendLong(std::span<const std::uint8_t> sysex) {
    if (wire::IsCompleteSysEx(sysex))
        Send(sysex);
}

void RtMidiPort::Reset() {
    for (const auto &message : sounding_.EndAll())
        Send(message);
}

void RtMidiPort::Send(std::span<const std::uint8_t> bytes) {
    try {
        out_->sendMessage(bytes.data(), bytes.size());
        sent_ = true;
    } catch (const RtMidiError &) {
        // A port that has gone away takes no more messages; the program never
        // looks at the result of a send.
    }
}
