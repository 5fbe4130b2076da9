#pragma once
// A MIDI platform that records what reaches its ports, for tests: the exact
// bytes of every message, resets, opens and closes, in order.

#include "midi/MidiPlatform.h"
#include "midi/SchedulePlaying.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct RecordedEvent {
    enum class Kind { Open, Close, Reset, Short, Long, Play, Stop };
    Kind kind;
    int device = 0;                  // Open, Close and the sends: the port's device id
    std::vector<std::uint8_t> bytes; // Short and Long: the wire bytes
    // A message of a song that plays: its time in the song. Play: where it
    // plays from. Otherwise -1.
    std::int64_t nanoseconds = -1;
};

class RecordingMidiPlatform : public MidiPlatform {
  public:
    explicit RecordingMidiPlatform(std::vector<std::string> deviceNames = {});

    int DeviceCount() const override;
    std::string DeviceName(int id) const override;
    std::unique_ptr<MidiPort> Open(int id) override;

    // Makes Open fail for this device id.
    void FailOpen(int id) { failing_.insert(id); }
    void AllowOpen(int id) { failing_.erase(id); }
    // Makes Open of this device id succeed, and the port then report that it
    // did not come up after all, as the built-in synthesizer does when its
    // soundfont fails to load.
    void FailLater(int id, PortProblem problem = PortProblem::CannotOpen,
                   std::string detail = {}) {
        failingLater_[id] = {problem, std::move(detail)};
    }
    // The open port tells whoever listens that it lost its receiver (false)
    // or found it again (true), as a port does whose server died or returned.
    void TellConnection(bool connected);

    // Controller keyboards: inputs the window can choose, which play what
    // the test makes them play. An input taken away is absent from the next
    // scan on, and its keyboard falls silent.
    void AddInput(std::string name) { inputs_.push_back({std::move(name), true, nullptr}); }
    void RemoveInput(int id) { inputs_.at(static_cast<std::size_t>(id)) = {inputs_[id].name, false, nullptr}; }
    // The keyboard on input `id` sends one message, as its own thread would.
    void PlayInput(int id, std::uint32_t message);
    int OpenInputs() const;
    int InputCount() const override { return static_cast<int>(inputs_.size()); }
    std::string InputName(int id) const override;
    bool InputPresent(int id) const override;
    std::unique_ptr<MidiInput> OpenInput(int id,
                                         std::function<void(std::uint32_t)> receive) override;

    const std::vector<RecordedEvent> &Events() const { return events_; }
    void Clear() { events_.clear(); }
    // Only the wire bytes of short and long messages, one entry per message.
    std::vector<std::vector<std::uint8_t>> Messages() const;
    // The same as upper-case hex strings such as "B0 63 01", easy to compare.
    std::vector<std::string> MessageTexts() const;
    int OpenPorts() const { return openPorts_; }

    // A song plays on the open port only as far as the test lets its clock
    // run: every message up to this time in the song leaves now, between
    // whatever else was sent, and the progress says so.
    void PlayUntil(std::int64_t nanoseconds);
    bool Playing() const { return playing_.schedule != nullptr; }
    // The song that plays, or null.
    const Schedule *PlayingSchedule() const { return playing_.schedule.get(); }
    // The port lets go of the song where it is, as one whose server went
    // away does: it reports the song finished, with messages still to come.
    void LoseSong();

  private:
    friend class RecordingPort;
    std::vector<std::string> names_;
    std::set<int> failing_;
    struct LateFailure {
        PortProblem problem;
        std::string detail;
    };
    std::map<int, LateFailure> failingLater_;
    std::function<void(bool)> connectionHandler_;
    std::vector<RecordedEvent> events_;
    int openPorts_ = 0;
    struct FakeInput {
        std::string name;
        bool present;
        // Set while the window holds the input open.
        std::shared_ptr<std::function<void(std::uint32_t)>> receive;
    };
    std::vector<FakeInput> inputs_;
    struct Song {
        std::shared_ptr<const Schedule> schedule;
        std::shared_ptr<PlaybackProgress> progress;
        std::size_t next = 0;
        int device = 0;
        playing::ScheduleNotes notes;
    };
    Song playing_;
    bool playedSinceStop_ = false;
};

std::string HexText(const std::vector<std::uint8_t> &bytes);
