#pragma once
// The system's MIDI output as CMidiOutDevice sees it: a list of output devices
// that grows as devices are found, and ports opened by device id. Id -1 is
// the system default output, here the built-in synthesizer.

#include "midi/Schedule.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

constexpr int kDefaultDevice = -1;

// Why a port did not come up, for the window to name the cause.
enum class PortProblem {
    None,
    CannotOpen,      // the port refused or is gone
    NoSoundFont,     // the built-in synthesizer found no soundfont that loads
    NoAudioOutput,   // the built-in synthesizer found no audio output that starts
    InternalError,   // opening threw; the port's thread caught it
};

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
    // Why a port that did not come up failed; None while it comes up or once it is up.
    virtual PortProblem Problem() const { return PortProblem::None; }
    // What an InternalError said, for the window to show.
    virtual std::string ProblemDetail() const { return {}; }

    // A port that keeps the pause after a system exclusive message itself
    // (JACK, in frames) needs no sending queue to keep it.
    virtual bool KeepsSysExPause() const { return false; }
    // False once the port no longer reaches its receiver (the server it runs
    // on has gone away or stopped playing). Asked from time to time by the
    // thread that sends to the port, never from the window.
    virtual bool Alive() { return true; }
    // Tries to reach the receiver again without being opened anew (the
    // built-in synthesizer restarting its audio output); true when it does.
    virtual bool Recover() { return false; }
    // A port that loses its receiver and finds it again tells the handler,
    // on whichever thread finds out: false when lost, true when back.
    virtual void WhenConnectionChanges(std::function<void(bool connected)> handler) {
        (void)handler;
    }

    // Plays a song's schedule from a point in it, on the port's own clock,
    // interleaved with whatever else is sent meanwhile, reporting how far it
    // got in `progress`. Playing anew first stops what plays. A port that
    // cannot play says at once that it has finished.
    virtual void Play(std::shared_ptr<const Schedule> schedule, std::int64_t fromNanoseconds,
                      std::shared_ptr<PlaybackProgress> progress) {
        (void)schedule;
        (void)fromNanoseconds;
        if (progress)
            progress->finished = true;
    }
    // Ends playing at once and leaves no note sounding: a note-off for each
    // note the schedule started and did not end, then All Sound Off and Reset
    // All Controllers on all sixteen channels. Nothing leaves when nothing
    // was played since the last stop.
    virtual void StopPlaying() {}
};

// An open MIDI input that a controller keyboard plays into; it stays open
// while the object lives. Letting go of it returns at once.
class MidiInput {
  public:
    virtual ~MidiInput() = default;
};

class MidiPlatform {
  public:
    virtual ~MidiPlatform() = default;
    // Ids are never reused within a run: a device that goes away keeps its id
    // (and DeviceCount() counts it), and comes back under it.
    virtual int DeviceCount() const = 0;
    // UTF-8 name of device 0..DeviceCount()-1; an empty text for any other id.
    virtual std::string DeviceName(int id) const = 0;
    // Whether the device was there at the last look.
    virtual bool DevicePresent(int id) const { return id >= 0 && id < DeviceCount(); }
    // Looks for devices again, off the calling thread where looking can be
    // held up, and calls `done` once the list is up to date, on whichever
    // thread finds out.
    virtual void ScanDevices(std::function<void()> done) { done(); }
    // Null when the device cannot be opened.
    virtual std::unique_ptr<MidiPort> Open(int id) = 0;

    // The inputs a controller keyboard can play through, listed as the
    // outputs are (ids never reused, looked for again by ScanInputs). A
    // platform without inputs lists none.
    virtual int InputCount() const { return 0; }
    virtual std::string InputName(int id) const {
        (void)id;
        return {};
    }
    virtual bool InputPresent(int id) const { return id >= 0 && id < InputCount(); }
    virtual void ScanInputs(std::function<void()> done) { done(); }
    // Opens a listed input; `receive` gets each channel message that arrives
    // there, packed as SendShort takes it, on a thread that is neither the
    // caller's nor a realtime one. Null when the input is not there.
    virtual std::unique_ptr<MidiInput> OpenInput(int id,
                                                 std::function<void(std::uint32_t)> receive) {
        (void)id;
        (void)receive;
        return nullptr;
    }
};

// The bytes of a packed channel message as they go on the wire: program
// change and channel pressure carry one data byte, the others two.
std::vector<std::uint8_t> ShortMessageBytes(std::uint32_t message);
// The same without allocating, for a realtime thread.
struct ShortMessageWire {
    std::array<std::uint8_t, 3> bytes;
    std::size_t size;
    std::span<const std::uint8_t> Bytes() const { return std::span(bytes).first(size); }
};
std::size_t ShortMessageSize(std::uint32_t message);
ShortMessageWire ShortMessageOnWire(std::uint32_t message);
