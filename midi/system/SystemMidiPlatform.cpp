#include "midi/system/SystemMidiPlatform.h"

#include "midi/ports/BackgroundWork.h"
#include "midi/ports/JackMidiPort.h"
#include "midi/ports/QuietProbing.h"
#include "midi/system/SynthModule.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace {
struct Device {
    MidiSystem system;
    std::string name;
    bool present = true;
};

std::vector<Device> LookForDevices(const std::vector<MidiSystem> &systems) {
    std::vector<Device> found;
    for (MidiSystem system : systems)
        for (auto &name : ListOutputPorts(system))
            found.push_back({system, std::move(name)});
    return found;
}

std::unique_ptr<MidiPort> OpenListed(const Device &device) {
    if (device.system == MidiSystem::Jack)
        return OpenJackMidiPort(device.name);
    return RtMidiPort::Open(device.name);
}
} // namespace

// Shared with the scanning thread, which may finish after the platform is gone.
struct SystemMidiPlatform::DeviceList {
    // Keeps every id it gave: a device that went away is marked absent.
    void Take(const std::vector<Device> &found) {
        std::lock_guard lock(mutex);
        for (Device &device : devices)
            device.present = false;
        for (const Device &seen : found) {
            auto known = std::find_if(devices.begin(), devices.end(), [&seen](const Device &d) {
                return d.system == seen.system && d.name == seen.name;
            });
            if (known != devices.end())
                known->present = true;
            else
                devices.push_back(seen);
        }
    }
    // Where a scan runs already, its end serves the next caller too.
    bool Waiting(std::function<void()> done) {
        std::lock_guard lock(mutex);
        waiting.push_back(std::move(done));
        return waiting.size() > 1;
    }
    std::vector<std::function<void()>> TakeWaiting() {
        std::lock_guard lock(mutex);
        return std::exchange(waiting, {});
    }

    mutable std::mutex mutex;
    std::vector<Device> devices;
    std::vector<std::function<void()>> waiting;
};

SystemMidiPlatform::SystemMidiPlatform(BackgroundWork &work, std::vector<MidiSystem> systems)
    : work_(work), systems_(std::move(systems)), devices_(std::make_shared<DeviceList>()) {
    // Before any thread of the platform's can read the environment.
    KeepJackServerFromStarting();
}

SystemMidiPlatform::~SystemMidiPlatform() {
    // A scan still running must not tell anyone who has gone.
    devices_->TakeWaiting();
}

int SystemMidiPlatform::DeviceCount() const {
    std::lock_guard lock(devices_->mutex);
    return static_cast<int>(devices_->devices.size());
}

std::string SystemMidiPlatform::DeviceName(int id) const {
    std::lock_guard lock(devices_->mutex);
    if (id < 0 || id >= static_cast<int>(devices_->devices.size()))
        return {};
    return devices_->devices[static_cast<std::size_t>(id)].name;
}

bool SystemMidiPlatform::DevicePresent(int id) const {
    std::lock_guard lock(devices_->mutex);
    return id >= 0 && id < static_cast<int>(devices_->devices.size()) &&
           devices_->devices[static_cast<std::size_t>(id)].present;
}

void SystemMidiPlatform::ScanNow() {
    devices_->Take(LookForDevices(systems_));
}

void SystemMidiPlatform::ScanDevices(std::function<void()> done) {
    if (devices_->Waiting(std::move(done)))
        return;
    // A stopped JACK server holds the scan up; nothing else waits for it.
    work_.Start(
        [devices = devices_, systems = systems_] {
            devices->Take(LookForDevices(systems));
            for (auto &waiting : devices->TakeWaiting())
                waiting();
        },
        [] {});
}

std::unique_ptr<MidiPort> SystemMidiPlatform::Open(int id) {
    if (id == kDefaultDevice) {
        auto timing = timing_;
        timing.reopen = std::chrono::milliseconds::zero(); // it recovers; its sounds stay loaded
        return std::make_unique<BackgroundPort>(work_, SynthOpener(), timing);
    }
    if (!DevicePresent(id))
        return nullptr;
    Device device;
    {
        std::lock_guard lock(devices_->mutex);
        device = devices_->devices[static_cast<std::size_t>(id)];
    }
    return std::make_unique<BackgroundPort>(
        work_,
        [device](const std::atomic<bool> &, PortProblem &) { return OpenListed(device); },
        timing_);
}

BackgroundPort::Opener SystemMidiPlatform::SynthOpener() const {
    return [soundFont = soundFont_, drivers = audioDrivers_](
               const std::atomic<bool> &cancelled, PortProblem &problem) -> std::unique_ptr<MidiPort> {
        std::string missing;
        const SynthEntry start = LoadSynthEntry(missing);
        // A program without its module is broken, not short of a sound
        // card: the window shows this as any error.
        if (!start)
            throw std::runtime_error("cannot load the synthesizer: " + missing);
        return std::unique_ptr<MidiPort>(start({soundFont, drivers, &cancelled}, problem));
    };
}
