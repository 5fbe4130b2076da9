#include "RtMidiPort.h"

#include "QuietProbing.h"

#include <jack/jack.h>
#include <unistd.h>

namespace {
constexpr const char *kAlsaSequencer = "/dev/snd/seq";
constexpr const char *kOutputPortName = "out";

// Without the sequencer device RtMidi's ALSA constructor prints its failure
// before it throws; looking first keeps a machine without ALSA quiet.
bool AlsaSequencerPresent() {
    return access(kAlsaSequencer, R_OK | W_OK) == 0;
}

// RtMidi's JACK constructor prints a warning when no server runs, before any
// error callback can be set; asking JACK first keeps that machine quiet too.
bool JackServerRunning() {
    jack_client_t *client = jack_client_open(kMidiClientName, JackNoStartServer, nullptr);
    if (!client)
        return false;
    jack_client_close(client);
    return true;
}

bool SystemPresent(MidiSystem system) {
    return system == MidiSystem::Alsa ? AlsaSequencerPresent() : JackServerRunning();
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
            return std::unique_ptr<RtMidiPort>(new RtMidiPort(std::move(out)));
        }
    } catch (const RtMidiError &) {
    }
    return nullptr;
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
    } catch (const RtMidiError &) {
        // A port that has gone away takes no more messages; the program never
        // looks at the result of a send.
    }
}
