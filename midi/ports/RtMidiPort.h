#pragma once
// An output port of the ALSA sequencer reached through RtMidi, and the
// listing of the output ports of ALSA and JACK.

#include "midi/ports/WirePort.h"

#include <memory>
#include <string>
#include <vector>

class RtMidiOut;

enum class MidiSystem { Alsa, Jack };

// The client name under which the program appears in ALSA and JACK.
inline constexpr const char *kMidiClientName = "Sonvara";

// The names of the output ports of one system as they are now; empty when
// the system is not there. Never throws.
std::vector<std::string> ListOutputPorts(MidiSystem system);

// ALSA delivers each message as it is sent, so a pause of the sending thread
// is a pause at the receiver too. JACK ports are JackMidiPort.
class RtMidiPort final : public WirePort {
  public:
    // The ALSA port with exactly that name, looked up afresh since port
    // numbers shift when other ports come and go. Null when the sequencer or
    // the port is gone or the port refuses to open. Never throws.
    static std::unique_ptr<RtMidiPort> Open(const std::string &portName);
    ~RtMidiPort() override;

  private:
    explicit RtMidiPort(std::unique_ptr<RtMidiOut> out);
    void Put(std::span<const std::uint8_t> bytes) override;

    std::unique_ptr<RtMidiOut> out_;
};
