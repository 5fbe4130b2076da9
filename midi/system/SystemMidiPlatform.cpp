/*
 * Keeps two lists of MIDI ports, outputs and inputs, and opens one by its index in a list. A scan
 * asks each system in turn for its port names and hands them to a DeviceList, where a name seen
 * before keeps its index and only its present flag changes, while a new name is appended. Scans
 * run on a thread of BackgroundWork, and a caller who asks while one is pending only joins its
 * callbacks. Open wraps each port in a BackgroundPort whose opener runs later.
 */
#include "midi/system/SystemMidiPlatform.h"

#include "midi/ports/BackgroundWork.h"
#include "midi/ports/JackMidiPort.h"
#include "midi/ports/MidiInputPort.h"
#include "midi/ports/QuietProbing.h"
#include "midi/system/SynthModule.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {
struct Device {
    MidiSystem system;
    std::string name;
    bool present = true;
};

using Lister = std::vector<std::string> (*)(MidiSystem);

// Systems are asked in the order given, so with the default list every ALSA port comes before any
// JACK port.
std::vector<Device> LookForDevices(const std::vector<MidiSystem> &systems, Lister list) {
    std::vector<Device> found;
    for (MidiSystem system : systems)
        for (auto &name : list(system))
            found.push_back({system, std::move(name)});
    return found;
}

// Only Jack goes to the JACK port; every other system is opened by name through RtMidi.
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
        // Marking every known device absent first means that, after the loop, a device is present
        // exactly when this scan found it; entries are never removed, so an id keeps naming the
        // same device.
        for (Device &device : devices)
            device.present = false;
        for (const Device &seen : found) {
            // A device is known by system and name together, so one name under both ALSA and JACK
            // makes two entries.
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
        // True when the queue already held a callback, so a scan is pending and will call this one
        // too; only the caller that finds the queue empty gets false and starts the scan.
        return waiting.size() > 1;
    }
    std::vector<std::function<void()>> TakeWaiting() {
        std::lock_guard lock(mutex);
        // Emptied under the lock, so a caller arriving after this starts a new scan instead of
        // being dropped; the callbacks then run without the lock, so they may read the list.
        return std::exchange(waiting, {});
    }

    mutable std::mutex mutex;
    std::vector<Device> devices;
    std::vector<std::function<void()>> waiting;

    int Count() const {
        std::lock_guard lock(mutex);
        return static_cast<int>(devices.size());
    }
    std::string Name(int id) const {
        std::lock_guard lock(mutex);
        if (id < 0 || id >= static_cast<int>(devices.size()))
            return {};
        return devices[static_cast<std::size_t>(id)].name;
    }
    bool Present(int id) const {
        std::lock_guard lock(mutex);
        return id >= 0 && id < static_cast<int>(devices.size()) &&
               devices[static_cast<std::size_t>(id)].present;
    }
    std::optional<Device> Find(int id) const {
        std::lock_guard lock(mutex);
        // A device that went away gives nothing, so Open and OpenInput refuse it even though its
        // id is still listed.
        if (id < 0 || id >= static_cast<int>(devices.size()) ||
            !devices[static_cast<std::size_t>(id)].present)
            return std::nullopt;
        return devices[static_cast<std::size_t>(id)];
    }
    // Looks on a thread of `work`, and tells every caller waiting meanwhile.
    static void Scan(const std::shared_ptr<DeviceList> &list, BackgroundWork &work,
                     const std::vector<MidiSystem> &systems, Lister lister,
                     std::function<void()> done) {
        if (list->Waiting(std::move(done)))
            return;
        // A stopped JACK server holds the scan up; nothing else waits for it.
        work.Start(
            [list, systems, lister] {
                list->Take(LookForDevices(systems, lister));
                for (auto &waiting : list->TakeWaiting())
                    waiting();
            },
            [] {});
    }
};

SystemMidiPlatform::SystemMidiPlatform(BackgroundWork &work, std::vector<MidiSystem> systems)
    : work_(work), systems_(std::move(systems)), devices_(std::make_shared<DeviceList>()),
      inputs_(std::make_shared<DeviceList>()) {
    // Before any thread of the platform's can read the environment.
    KeepJackServerFromStarting();
}

SystemMidiPlatform::~SystemMidiPlatform() {
    // A scan still running must not tell anyone who has gone.
    devices_->TakeWaiting();
    // With both queues empty, a scan that ends after the platform is gone finds no callback to
    // run, while its own shared_ptr keeps the list it writes to alive.
    inputs_->TakeWaiting();
}

int SystemMidiPlatform::DeviceCount() const {
    return devices_->Count();
}

std::string SystemMidiPlatform::DeviceName(int id) const {
    return devices_->Name(id);
}

bool SystemMidiPlatform::DevicePresent(int id) const {
    return devices_->Present(id);
}

void SystemMidiPlatform::ScanNow() {
    // No callback waiting on a background scan is told of this one.
    devices_->Take(LookForDevices(systems_, ListOutputPorts));
}

void SystemMidiPlatform::ScanDevices(std::function<void()> done) {
    DeviceList::Scan(devices_, work_, systems_, ListOutputPorts, std::move(done));
}

int SystemMidiPlatform::InputCount() const {
    return inputs_->Count();
}

std::string SystemMidiPlatform::InputName(int id) const {
    return inputs_->Name(id);
}

bool SystemMidiPlatform::InputPresent(int id) const {
    return inputs_->Present(id);
}

void SystemMidiPlatform::ScanInputs(std::function<void()> done) {
    DeviceList::Scan(inputs_, work_, systems_, ListInputPorts, std::move(done));
}

std::unique_ptr<MidiInput> SystemMidiPlatform::OpenInput(
    int id, std::function<void(std::uint32_t)> receive) {
    const std::optional<Device> input = inputs_->Find(id);
    if (!input)
        return nullptr;
    return OpenMidiInput(work_, input->system, input->name, std::move(receive));
}

std::unique_ptr<MidiPort> SystemMidiPlatform::Open(int id) {
    // Checked before the list, so the synthesizer opens even when no scan has run.
    if (id == kDefaultDevice) {
        auto timing = timing_;
        timing.reopen = std::chrono::milliseconds::zero(); // it recovers; its sounds stay loaded
        return std::make_unique<BackgroundPort>(work_, SynthOpener(), timing);
    }
    // The device is copied into the opener, so later scans cannot change what it opens.
    const std::optional<Device> found = devices_->Find(id);
    if (!found)
        return nullptr;
    return std::make_unique<BackgroundPort>(
        work_,
        [device = *found](const std::atomic<bool> &, PortProblem &) { return OpenListed(device); },
        timing_);
}

BackgroundPort::Opener SystemMidiPlatform::SynthOpener() const {
    // The sound font and drivers are copied now, so a later UseSoundFont or UseAudioDrivers
    // affects only ports opened after it.
    return [soundFont = soundFont_, drivers = audioDrivers_](
               const std::atomic<bool> &cancelled, PortProblem &problem) -> std::unique_ptr<MidiPort> {
        std::string missing;
        const SynthEntry start = LoadSynthEntry(missing);
        // A program without its module is broken, not short of a sound
        // card: the window shows this as any error.
        if (!start)
            throw std::runtime_error("cannot load the synthesizer: " + missing);
        // The opener's cancelled flag goes to the entry, which may fill `problem`; the port it
        // returns is owned by the unique_ptr from here on.
        return std::unique_ptr<MidiPort>(start({soundFont, drivers, &cancelled}, problem));
    };
}
