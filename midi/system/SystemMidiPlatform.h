#pragma once
// The MIDI outputs of this machine: the output ports of ALSA and then of
// JACK, and the built-in synthesizer as the default device; and the inputs
// a controller keyboard plays into. Every port lives
// on a thread of its own (BackgroundPort), so that neither opening, sending
// nor closing waits on a server; the lists of ports are looked up on such a
// thread too.

#include "midi/MidiPlatform.h"
#include "midi/ports/BackgroundPort.h"
#include "midi/ports/RtMidiPort.h"

#include <memory>
#include <string>
#include <vector>

class BackgroundWork;

class SystemMidiPlatform final : public MidiPlatform {
  public:
    // Looks at the given systems in that order. A system that is not there
    // contributes no port, and no port at all is a normal state. Nothing is
    // listed until a scan has run.
    explicit SystemMidiPlatform(BackgroundWork &work,
                                std::vector<MidiSystem> systems = {MidiSystem::Alsa,
                                                                   MidiSystem::Jack});
    ~SystemMidiPlatform() override;

    int DeviceCount() const override;
    std::string DeviceName(int id) const override;
    bool DevicePresent(int id) const override;
    void ScanDevices(std::function<void()> done) override;
    // Looks for devices on the calling thread; for tools and tests.
    void ScanNow();

    // kDefaultDevice starts the built-in synthesizer; a listed id opens the
    // port of that name. Either comes back at once and comes up in the
    // background; a device that is not there fails at once.
    std::unique_ptr<MidiPort> Open(int id) override;

    // The ALSA inputs and the MIDI outputs of other JACK clients, looked
    // for and opened in the background as the outputs are.
    int InputCount() const override;
    std::string InputName(int id) const override;
    bool InputPresent(int id) const override;
    void ScanInputs(std::function<void()> done) override;
    std::unique_ptr<MidiInput> OpenInput(int id,
                                         std::function<void(std::uint32_t)> receive) override;

    // The built-in synthesizer plays this SF2 or SF3 file instead of the
    // default soundfont; an empty path means the default.
    void UseSoundFont(std::string path) { soundFont_ = std::move(path); }
    // The audio outputs the built-in synthesizer may play on, in order; empty
    // means each it knows, best first.
    void UseAudioDrivers(std::vector<std::string> drivers) { audioDrivers_ = std::move(drivers); }
    // How the ports pace and watch their traffic; tests shorten the times.
    void UseTiming(BackgroundPort::Timing timing) { timing_ = timing; }

  private:
    struct DeviceList;
    BackgroundPort::Opener SynthOpener() const;

    BackgroundWork &work_;
    const std::vector<MidiSystem> systems_;
    std::shared_ptr<DeviceList> devices_;
    std::shared_ptr<DeviceList> inputs_;
    std::string soundFont_;
    std::vector<std::string> audioDrivers_;
    BackgroundPort::Timing timing_ = BackgroundPort::DefaultTiming();
};
