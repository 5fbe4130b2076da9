#pragma once
// The MIDI outputs of this machine: the RtMidi output ports of ALSA and then
// of JACK that exist when the platform is made, and the built-in
// synthesizer as the default device.

#include "midi/MidiPlatform.h"
#include "midi/ports/RtMidiPort.h"

#include <string>
#include <vector>

class SystemMidiPlatform final : public MidiPlatform {
  public:
    // Lists the ports of the given systems in that order. A system that is not
    // there contributes no port, and no port at all is a normal state.
    explicit SystemMidiPlatform(const std::vector<MidiSystem> &systems = {MidiSystem::Alsa,
                                                                          MidiSystem::Jack});

    int DeviceCount() const override;
    std::string DeviceName(int id) const override;
    // kDefaultDevice starts the built-in synthesizer on the first audio output
    // that works: the port comes back at once and plays what it was sent once
    // the soundfont has loaded in the background. A listed id opens the port
    // of that name.
    std::unique_ptr<MidiPort> Open(int id) override;

    // The built-in synthesizer plays this SF2 or SF3 file instead of the
    // default soundfont; an empty path means the default.
    void UseSoundFont(std::string path) { soundFont_ = std::move(path); }

  private:
    struct Device {
        MidiSystem system;
        std::string name;
    };
    bool IsListed(int id) const { return id >= 0 && id < DeviceCount(); }

    std::vector<Device> devices_;
    std::string soundFont_;
};
