#pragma once
// The system's MIDI output as CMidiOutDevice sees it: a list of output devices
// fixed when the platform is created, and ports opened by device id. Id -1 is
// the system default output, here the built-in synthesizer.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

constexpr int kDefaultDevice = -1;

class MidiPort {
  public:
    virtual ~MidiPort() = default;
    // One channel message packed as status | data1 << 8 | data2 << 16.
    virtual void SendShort(std::uint32_t message) = 0;
    // One complete system exclusive message, F0 to F7.
    virtual void SendLong(std::span<const std::uint8_t> sysex) = 0;
    // Ends all sounding notes on all sixteen channels.
    virtual void Reset() = 0;
    // A port that comes up in the background (the built-in synthesizer loading
    // its soundfont) tells the handler once whether it did, on whichever
    // thread finds out. A port that is up when Open returns tells at once.
    virtual void WhenSettled(std::function<void(bool opened)> handler) { handler(true); }
};

class MidiPlatform {
  public:
    virtual ~MidiPlatform() = default;
    virtual int DeviceCount() const = 0;
    // UTF-8 name of device 0..DeviceCount()-1; an empty text for any other id.
    virtual std::string DeviceName(int id) const = 0;
    // Null when the device cannot be opened.
    virtual std::unique_ptr<MidiPort> Open(int id) = 0;
};

// The bytes of a packed channel message as they go on the wire: program
// change and channel pressure carry one data byte, the others two.
std::vector<std::uint8_t> ShortMessageBytes(std::uint32_t message);
