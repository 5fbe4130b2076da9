/*
 * Implements the recording platform. Each RecordingPort appends its opens, closes, sends and
 * resets to the platform's event list, tagged with its device id, and counts itself in openPorts_.
 * A song given to Play waits in playing_ and advances only when the test calls PlayUntil, which
 * logs due messages with their song times; StopPlaying and LoseSong both end it, but only
 * StopPlaying logs a Stop and note endings. Fake inputs share their receive function with a
 * FakeInputPort, which empties it on destruction so OpenInputs and PlayInput see the input closed.
 */
#include "tests/support/RecordingMidiPlatform.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <utility>

class RecordingPort : public MidiPort {
  public:
    RecordingPort(RecordingMidiPlatform &platform, int device) : platform_(platform), device_(device) {
        ++platform_.openPorts_;
        Log(RecordedEvent::Kind::Open, {});
    }
    ~RecordingPort() override {
        // Any song ends first, so its Stop and note endings are logged before the Close; dropping
        // the handler makes a later TellConnection call nothing.
        StopPlaying();
        platform_.connectionHandler_ = nullptr;
        Log(RecordedEvent::Kind::Close, {});
        --platform_.openPorts_;
    }
    void SendShort(std::uint32_t message) override {
        Log(RecordedEvent::Kind::Short, ShortMessageBytes(message));
    }
    void SendLong(std::span<const std::uint8_t> sysex) override {
        Log(RecordedEvent::Kind::Long, {sysex.begin(), sysex.end()});
    }
    void Reset() override { Log(RecordedEvent::Kind::Reset, {}); }
    void Play(std::shared_ptr<const Schedule> schedule, std::int64_t fromNanoseconds,
              std::shared_ptr<PlaybackProgress> progress) override {
        StopPlaying();
        platform_.events_.push_back({RecordedEvent::Kind::Play, device_, {}, fromNanoseconds});
        // Progress is reset to the start point before any message plays; FirstMessageFrom picks
        // the index PlayUntil resumes from.
        progress->nanoseconds = fromNanoseconds;
        progress->finished = false;
        auto &playing = platform_.playing_;
        playing.next = playing::FirstMessageFrom(*schedule, fromNanoseconds);
        playing.schedule = std::move(schedule);
        playing.progress = std::move(progress);
        playing.device = device_;
        platform_.playedSinceStop_ = true;
    }
    // As a real port stops: the song's own notes end, then every channel.
    void StopPlaying() override {
        auto &playing = platform_.playing_;
        // The flag is cleared here, so a second stop, or one with nothing played, logs nothing: at
        // most one Stop follows each Play.
        if (!std::exchange(platform_.playedSinceStop_, false))
            return;
        Log(RecordedEvent::Kind::Stop, {});
        playing.notes.EndAll([this](std::uint32_t message) {
            Log(RecordedEvent::Kind::Short, ShortMessageBytes(message));
        });
        if (playing.progress)
            playing.progress->finished = true;
        playing = {};
    }
    void WhenSettled(std::function<void(bool opened)> handler) override {
        // The handler runs at once, with true unless FailLater was set for this device.
        handler(!platform_.failingLater_.count(device_));
    }
    PortProblem Problem() const override {
        const auto failure = platform_.failingLater_.find(device_);
        return failure == platform_.failingLater_.end() ? PortProblem::None : failure->second.problem;
    }
    std::string ProblemDetail() const override {
        const auto failure = platform_.failingLater_.find(device_);
        return failure == platform_.failingLater_.end() ? std::string() : failure->second.detail;
    }
    void WhenConnectionChanges(std::function<void(bool connected)> handler) override {
        platform_.connectionHandler_ = std::move(handler);
    }

  private:
    void Log(RecordedEvent::Kind kind, std::vector<std::uint8_t> bytes) {
        platform_.events_.push_back({kind, device_, std::move(bytes)});
    }
    RecordingMidiPlatform &platform_;
    int device_;
};

RecordingMidiPlatform::RecordingMidiPlatform(std::vector<std::string> deviceNames)
    : names_(std::move(deviceNames)) {}

int RecordingMidiPlatform::DeviceCount() const { return static_cast<int>(names_.size()); }

std::string RecordingMidiPlatform::DeviceName(int id) const {
    return id >= 0 && id < DeviceCount() ? names_[id] : std::string();
}

std::unique_ptr<MidiPort> RecordingMidiPlatform::Open(int id) {
    // kDefaultDevice opens even when no names were given; ids in failing_ give null.
    const bool exists = id == kDefaultDevice || (id >= 0 && id < DeviceCount());
    if (!exists || failing_.count(id))
        return nullptr;
    return std::make_unique<RecordingPort>(*this, id);
}

// Unlike StopPlaying, logs no Stop and ends no notes, and clearing playedSinceStop_ makes a later
// StopPlaying log nothing either.
void RecordingMidiPlatform::LoseSong() {
    if (playing_.progress)
        playing_.progress->finished = true;
    playing_ = {};
    playedSinceStop_ = false;
}

void RecordingMidiPlatform::PlayUntil(std::int64_t nanoseconds) {
    if (!playing_.schedule)
        return;
    const Schedule &schedule = *playing_.schedule;
    // Each message at or before the given time leaves with its song time, and next stays past it
    // so a later call resumes there; e.g. messages at 0, 500 and 1000 with PlayUntil(600) log two
    // and leave next at 2.
    for (; playing_.next < schedule.messages.size(); ++playing_.next) {
        const TimedMessage &message = schedule.messages[playing_.next];
        if (message.nanoseconds > nanoseconds)
            break;
        if (message.sysex >= 0) {
            const auto &sysex = schedule.sysex[message.sysex];
            events_.push_back({RecordedEvent::Kind::Long, playing_.device, sysex, message.nanoseconds});
        } else {
            // Short messages go through AsHeard with the current progress before ScheduleNotes
            // follows them, so the notes ended later are the ones actually sent.
            const std::uint32_t heard = playing::AsHeard(message.shortMessage, *playing_.progress);
            playing_.notes.Follow(heard);
            events_.push_back({RecordedEvent::Kind::Short, playing_.device, ShortMessageBytes(heard),
                               message.nanoseconds});
        }
    }
    // Progress is capped at the song's length, and finished is set once every message has left,
    // whatever time was given.
    playing_.progress->nanoseconds = std::min(nanoseconds, schedule.lengthNanoseconds);
    if (playing_.next >= schedule.messages.size())
        playing_.progress->finished = true;
}

void RecordingMidiPlatform::TellConnection(bool connected) {
    if (connectionHandler_)
        connectionHandler_(connected);
}

std::vector<std::vector<std::uint8_t>> RecordingMidiPlatform::Messages() const {
    std::vector<std::vector<std::uint8_t>> messages;
    for (const auto &event : events_)
        if (event.kind == RecordedEvent::Kind::Short || event.kind == RecordedEvent::Kind::Long)
            messages.push_back(event.bytes);
    return messages;
}

std::vector<std::string> RecordingMidiPlatform::MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto &message : Messages())
        texts.push_back(HexText(message));
    return texts;
}

// Bytes are joined by single spaces with none trailing; e.g. {0xB0, 0x63, 0x01} gives "B0 63 01",
// and an empty vector an empty string.
std::string HexText(const std::vector<std::uint8_t> &bytes) {
    std::string text;
    char buffer[4];
    for (std::uint8_t byte : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X", byte);
        if (!text.empty())
            text += ' ';
        text += buffer;
    }
    return text;
}

namespace {
class FakeInputPort : public MidiInput {
  public:
    explicit FakeInputPort(std::shared_ptr<std::function<void(std::uint32_t)>> receive)
        : receive_(std::move(receive)) {}
    // Emptying the shared function, not dropping the pointer, lets the platform's copy see the
    // input closed.
    ~FakeInputPort() override { *receive_ = nullptr; }

  private:
    std::shared_ptr<std::function<void(std::uint32_t)>> receive_;
};
} // namespace

std::string RecordingMidiPlatform::InputName(int id) const {
    return id >= 0 && id < InputCount() ? inputs_[static_cast<std::size_t>(id)].name : std::string();
}

bool RecordingMidiPlatform::InputPresent(int id) const {
    return id >= 0 && id < InputCount() && inputs_[static_cast<std::size_t>(id)].present;
}

std::unique_ptr<MidiInput> RecordingMidiPlatform::OpenInput(
    int id, std::function<void(std::uint32_t)> receive) {
    // A later OpenInput of the same id replaces the stored pointer with a new shared function.
    if (!InputPresent(id))
        return nullptr;
    auto &input = inputs_[static_cast<std::size_t>(id)];
    input.receive = std::make_shared<std::function<void(std::uint32_t)>>(std::move(receive));
    return std::make_unique<FakeInputPort>(input.receive);
}

void RecordingMidiPlatform::PlayInput(int id, std::uint32_t message) {
    const auto &receive = inputs_.at(static_cast<std::size_t>(id)).receive;
    if (receive && *receive) {
        // From a thread of its own, as a real input's reader hands it on.
        std::thread([&receive, message] { (*receive)(message); }).join();
    }
}

int RecordingMidiPlatform::OpenInputs() const {
    int open = 0;
    for (const FakeInput &input : inputs_)
        open += input.receive && *input.receive ? 1 : 0;
    return open;
}
