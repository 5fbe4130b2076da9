#include "midi/system/SystemMidiPlatform.h"

#include "synth/BuiltinSynth.h"
#include "midi/ports/DeferredPort.h"
#include "midi/ports/JackMidiPort.h"
#include "midi/ports/QuietProbing.h"

SystemMidiPlatform::SystemMidiPlatform(const std::vector<MidiSystem> &systems) {
    for (MidiSystem system : systems)
        for (auto &name : ListOutputPorts(system))
            devices_.push_back({system, std::move(name)});
}

int SystemMidiPlatform::DeviceCount() const {
    return static_cast<int>(devices_.size());
}

std::string SystemMidiPlatform::DeviceName(int id) const {
    return IsListed(id) ? devices_[id].name : std::string();
}

std::unique_ptr<MidiPort> SystemMidiPlatform::Open(int id) {
    if (id == kDefaultDevice) {
        // Here, not on the synthesizer's thread: the environment is not
        // safe to change while other threads may read it.
        KeepJackServerFromStarting();
        return std::make_unique<DeferredPort>(
            [soundFont =
                 soundFont_](const std::atomic<bool> &cancelled) -> std::unique_ptr<MidiPort> {
                return BuiltinSynth::StartPlaying({soundFont, &cancelled});
            });
    }
    if (!IsListed(id))
        return nullptr;
    const Device &device = devices_[id];
    if (device.system == MidiSystem::Jack)
        return OpenJackMidiPort(device.name);
    return RtMidiPort::Open(device.name);
}
