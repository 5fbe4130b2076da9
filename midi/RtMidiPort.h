#pragma once
// An output port of ALSA or JACK reached through RtMidi.

#include "MidiPlatform.h"
#include "SoundingNotes.h"

#include <RtMidi.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

enum class MidiSystem { Alsa, Jack };

// The client name under which the program appears in ALSA and JACK.
inline constexpr const char *kMidiClientName = "Sonvara";

// The names of the output ports of one system as they are now; empty when
// the system is not there. Never throws.
std::vector<std::string> ListOutputPorts(MidiSystem system);

class RtMidiPort final : public MidiPort {
  public:
    // The port of that system with exactly that name, looked up afresh since
    // port numbers shift when other ports come and go. Null when the system
    // or the port is gone or the port refuses to open. Never throws.
    static std::unique_ptr<RtMidiPort> Open(MidiSystem system, const std::string &portName);

    // Gives what was sent the time to leave before the port goes.
    ~RtMidiPort() override;

    void SendShort(std::uint32_t message) override;
    void SendLong(std::span<const std::uint8_t> sysex) override;
    void Reset() override;

  private:
    RtMidiPort(std::unique_ptr<RtMidiOut> out, std::chrono::microseconds settling)
        : out_(std::move(out)), settling_(settling) {}
    void Send(std::span<const std::uint8_t> bytes);

    std::unique_ptr<RtMidiOut> out_;
    std::chrono::microseconds settling_;
    bool sent_ = false;
    SoundingNotes sounding_;
};
