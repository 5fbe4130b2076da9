/*
 * Lists the output ports of the given MIDI systems once, at construction, and opens a port by its
 * index in that list; the default device id starts the built-in synthesizer instead.
 */
#include "SystemMidiPlatform.h"

#include "BuiltinSynth.h"
#include "JackMidiPort.h"

// Ids follow the order of `systems`, then each system's port order, and do not change when ports
// later come and go.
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
    if (id == kDefaultDevice)
        return BuiltinSynth::StartPlaying();
    if (!IsListed(id))
        return nullptr;
    const Device &device = devices_[id];
    if (device.system == MidiSystem::Jack)
        return JackMidiPort::Open(device.name);
    return RtMidiPort::Open(device.name);
}
