#include "midi/ports/RtMidiPort.h"

#include "midi/ports/JackMidiPort.h"
#include "midi/ports/QuietProbing.h"

#include <RtMidi.h>
#include <unistd.h>

namespace {
constexpr const char *kAlsaSequencer = "/dev/snd/seq";
constexpr const char *kOutputPortName = "out";

// Without the sequencer device RtMidi's ALSA constructor prints its failure
// before it throws; looking first keeps a machine without ALSA quiet.
bool AlsaSequencerPresent() {
    return access(kAlsaSequencer, R_OK | W_OK) == 0;
}

// Once a callback is set, RtMidi hands its errors and warnings to it instead
// of printing or throwing them; every caller checks the state it needs.
void IgnoreError(RtMidiError::Type, const std::string &, void *) {}

std::unique_ptr<RtMidiOut> NewAlsaClient() {
    if (!AlsaSequencerPresent())
        return nullptr;
    auto out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, kMidiClientName);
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

std::vector<std::string> ListAlsaOutputPorts() {
    QuietProbing quiet;
    try {
        auto out = NewAlsaClient();
        return out ? PortNames(*out) : std::vector<std::string>{};
    } catch (const RtMidiError &) {
        return {};
    }
}
} // namespace

std::vector<std::string> ListOutputPorts(MidiSystem system) {
    return system == MidiSystem::Alsa ? ListAlsaOutputPorts() : ListJackMidiInputs();
}

std::unique_ptr<RtMidiPort> RtMidiPort::Open(const std::string &portName) {
    QuietProbing quiet;
    try {
        auto out = NewAlsaClient();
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

RtMidiPort::RtMidiPort(std::unique_ptr<RtMidiOut> out) : out_(std::move(out)) {}

RtMidiPort::~RtMidiPort() {
    StopPlaying();
}

void RtMidiPort::Put(std::span<const std::uint8_t> bytes) {
    try {
        out_->sendMessage(bytes.data(), bytes.size());
    } catch (const RtMidiError &) {
        // A port that has gone away takes no more messages; the program never
        // looks at the result of a send.
    }
}
