/*
 * Turns a song into the timed messages that playback sends, and rebuilds what each channel and the
 * GS part blocks hold at a given time, so that play can start midway. ScheduleBuilder walks the
 * merged events once. It turns ticks into nanoseconds through the tempo map and leaves out meta
 * events and the events the editor's set-up replaces. It joins system exclusive packets per track
 * into whole messages, which are kept in a side list that the timed messages point into.
 * ResumeMessages and ResumePartDataSets read such a schedule up to a time.
 */
#include "song/SongSchedule.h"

#include "gs/ChannelData.h"
#include "gs/PartParameters.h"
#include "midi/MidiConstants.h"
#include "midi/SystemMessages.h"
#include "song/SongEvents.h"
#include "song/SongSetUp.h"
#include "song/TempoMap.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <span>
#include <tuple>

namespace song {

namespace {

// The status goes in the low byte and the data bytes above it, e.g. Pack(0x90, 60, 100) is
// 0x643C90; ResumeMessages takes them apart by the same layout.
std::uint32_t Pack(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    return status | (std::uint32_t{data1} << 8) | (std::uint32_t{data2} << 16);
}

// Walks the merged song once: every message but those the editor's set-up
// replaces leaves at its time.
class ScheduleBuilder {
  public:
    // The members are built in declaration order, which this list follows: replaced_ needs merged_
    // and firstNotes_ already built, so declaring it before them would hand it unconstructed
    // objects.
    ScheduleBuilder(const Song &song, EditorSetUp hold)
        : song_(song), hold_(hold), map_(song), merged_(MergedEvents(song)),
          firstNotes_(ReadSetUp(song).firstNotes),
          replaced_(ReplacedSetUpEvents(song, merged_, firstNotes_, hold)),
          pendingOfTrack_(song.tracks.size()) {}

    Schedule Build() {
        schedule_.messages.reserve(merged_.size());
        // lastTick counts meta events too, so a song whose End of Track comes after its last note
        // lasts until that event.
        std::uint32_t lastTick = 0;
        for (; position_ < merged_.size(); ++position_) {
            const EventRef &ref = merged_[position_];
            const SmfEvent &event = song_.tracks[ref.track].events[ref.index];
            lastTick = std::max(lastTick, event.tick);
            if (event.status == kMetaEvent)
                continue;
            if (replaced_[ref.track][ref.index]) {
                // A whole message left out ends any divided one before it, as it would have.
                if (event.status == midi::kSysExStart)
                    pendingOfTrack_[ref.track].clear();
                continue;
            }
            Event(ref, event);
        }
        schedule_.lengthNanoseconds = map_.Nanoseconds(lastTick);
        schedule_.beats = BeatMarks(song_, map_, lastTick);
        return std::move(schedule_);
    }

  private:
    void Event(const EventRef &ref, const SmfEvent &event) {
        const std::int64_t at = map_.Nanoseconds(event.tick);
        const auto data = song_.tracks[ref.track].DataOf(event);
        if (event.status == midi::kSysExStart || event.status == midi::kSysExEnd) {
            SysexEvent(at, event.status, data, pendingOfTrack_[ref.track]);
            return;
        }
        // A channel message has one or two data bytes, so the second is 0 for a program change or
        // channel pressure.
        Add(at, Pack(event.status, data[0], data.size() > 1 ? data[1] : 0), -1);
    }

    // A system exclusive message sent in packets is joined per track: the
    // packets of one message are one track's, whatever other tracks send
    // between them.
    void SysexEvent(std::int64_t at, std::uint8_t status, std::span<const std::uint8_t> data,
                    std::vector<std::uint8_t> &pending) {
        // An F0 event starts a message afresh and drops any unfinished one of this track; an F7
        // event carries on a message only while one is pending.
        if (status == midi::kSysExStart) {
            pending.assign(1, midi::kSysExStart);
            pending.insert(pending.end(), data.begin(), data.end());
        } else if (!pending.empty()) { // a further packet of a divided message
            pending.insert(pending.end(), data.begin(), data.end());
        } else if (!data.empty() && data.front() == midi::kSysExStart &&
                   data.back() == midi::kSysExEnd) {
            Sysex(at, {data.begin(), data.end()});
            return;
        } else if (data.size() >= 2 && data.size() <= 3 && data[0] >= 0x80 && data[0] < 0xF0) {
            Add(at, Pack(data[0], data[1], data.size() == 3 ? data[2] : 0), -1);
            return;
        }
        // A message goes out once a packet ends it with F7. An F0 event whose data already ends in
        // F7 is sent at its own time, while one without waits for the packet that closes it; a
        // message never closed is never sent.
        if (!pending.empty() && pending.back() == midi::kSysExEnd) {
            Sysex(at, std::move(pending));
            pending.clear();
        }
    }

    // A message the song divided, or sent as an escape, is known only once
    // it is whole.
    void Sysex(std::int64_t at, std::vector<std::uint8_t> bytes) {
        // position_ is the merged event that completed the message, so the set-up decides by where
        // the whole message arrives.
        if (SetUpReplacesSysex(std::span(bytes).subspan(1), position_, firstNotes_, hold_))
            return;
        schedule_.sysex.push_back(std::move(bytes));
        // A system exclusive entry has 0 as its short message and its index into schedule_.sysex;
        // short messages carry -1.
        Add(at, 0, static_cast<std::int32_t>(schedule_.sysex.size() - 1));
    }

    void Add(std::int64_t at, std::uint32_t message, std::int32_t sysex) {
        schedule_.messages.push_back({at, message, sysex});
    }

    const Song &song_;
    const EditorSetUp hold_;
    const TempoMap map_;
    const std::vector<EventRef> merged_;
    const FirstNotes firstNotes_;
    const EventMarks replaced_;
    std::vector<std::vector<std::uint8_t>> pendingOfTrack_;
    Schedule schedule_;
    std::size_t position_ = 0; // in merged_
};

} // namespace

Schedule BuildSchedule(const Song &song, EditorSetUp hold) {
    return ScheduleBuilder(song, hold).Build();
}

namespace {

// A channel as the messages that passed left it, for playing on from there.
class ResumedChannel {
  public:
    // -1 marks each value as not seen, so SendTo sends only what passed before the resume time.
    ResumedChannel() { controllers_.fill(-1); }

    // Note messages and polyphonic pressure keep nothing here.
    void Follow(std::uint8_t kind, int d1, int d2) {
        switch (kind) {
        case midi::kControlChange:
            Controller(d1, d2);
            break;
        case midi::kProgramChange:
            program_ = d1;
            break;
        case midi::kChannelPressure:
            pressure_ = d1;
            break;
        case midi::kPitchBend:
            bend_ = {d1, d2};
            break;
        default:
            break;
        }
    }

    // Controllers first, so that the bank select that passed comes before
    // the program change; then each parameter number's data with its
    // selection, which is put back to none, as the module had it.
    void SendTo(int channel, std::vector<std::uint32_t> &out) const {
        const auto cc = static_cast<std::uint8_t>(midi::kControlChange | channel);
        auto controller = [&](int number, int value) {
            out.push_back(Pack(cc, static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(value)));
        };
        // RPN, NRPN and data entry numbers never reach controllers_, because Controller keeps them
        // apart.
        for (int number = 0; number < static_cast<int>(controllers_.size()); ++number)
            if (controllers_[number] >= 0)
                controller(number, controllers_[number]);
        if (program_ >= 0)
            out.push_back(Pack(static_cast<std::uint8_t>(midi::kProgramChange | channel),
                               static_cast<std::uint8_t>(program_), 0));
        // values_ is ordered by its key, so NRPN values go before RPN ones, each after its own
        // selection.
        for (const auto &[parameter, value] : values_) {
            const auto &[rpn, msb, lsb] = parameter;
            controller(rpn ? midi::kCcRpnMsb : midi::kCcNrpnMsb, msb);
            controller(rpn ? midi::kCcRpnLsb : midi::kCcNrpnLsb, lsb);
            if (value.first >= 0)
                controller(midi::kCcDataEntry, value.first);
            if (value.second >= 0)
                controller(midi::kCcDataEntryLsb, value.second);
        }
        // Each kind that had a value then has its selection set to the null number, RPN first.
        for (const bool rpn : {true, false})
            if (std::ranges::any_of(values_, [&](const auto &entry) { return std::get<0>(entry.first) == rpn; })) {
                controller(rpn ? midi::kCcRpnMsb : midi::kCcNrpnMsb, midi::kRpnNull);
                controller(rpn ? midi::kCcRpnLsb : midi::kCcNrpnLsb, midi::kRpnNull);
            }
        if (pressure_ >= 0)
            out.push_back(Pack(static_cast<std::uint8_t>(midi::kChannelPressure | channel),
                               static_cast<std::uint8_t>(pressure_), 0));
        // Bend goes only when it was seen, LSB then MSB, as a pitch bend's data are ordered.
        if (bend_.second >= 0)
            out.push_back(Pack(static_cast<std::uint8_t>(midi::kPitchBend | channel),
                               static_cast<std::uint8_t>(bend_.first),
                               static_cast<std::uint8_t>(bend_.second)));
    }

  private:
    void Controller(int number, int value) {
        const bool rpnNumber = number == midi::kCcRpnMsb || number == midi::kCcRpnLsb;
        const bool nrpnNumber = number == midi::kCcNrpnMsb || number == midi::kCcNrpnLsb;
        if (rpnNumber || nrpnNumber) {
            // Choosing one kind of parameter forgets the other.
            if (rpnNumber != selectsRpn_)
                selection_ = {-1, -1};
            selectsRpn_ = rpnNumber;
            (number == midi::kCcRpnMsb || number == midi::kCcNrpnMsb ? selection_.first
                                                                     : selection_.second) = value;
        } else if (number == midi::kCcDataEntry || number == midi::kCcDataEntryLsb) {
            // Data entry counts only when both halves are set and the MSB is not the null number;
            // each selected parameter keeps its MSB and LSB data apart, -1 until seen.
            if (selection_.first < 0 || selection_.second < 0 || selection_.first == midi::kRpnNull)
                return;
            auto &value14 =
                values_.try_emplace({selectsRpn_, selection_.first, selection_.second}, -1, -1).first->second;
            (number == midi::kCcDataEntry ? value14.first : value14.second) = value;
        } else if (number < midi::kCcAllSoundOff) {
            controllers_[number] = value; // not the channel mode messages
        }
    }

    std::array<int, midi::kCcAllSoundOff> controllers_;
    int program_ = -1;
    int pressure_ = -1;
    std::pair<int, int> bend_{-1, -1}; // LSB, MSB
    bool selectsRpn_ = true;
    std::pair<int, int> selection_{-1, -1};                               // MSB, LSB
    std::map<std::tuple<bool, int, int>, std::pair<int, int>> values_; // data entry MSB, LSB
};

} // namespace

// The builder adds messages in time order, so the first at or after `nanoseconds` ends the walk; a
// message exactly at that time is not followed.
std::vector<std::uint32_t> ResumeMessages(const Schedule &schedule, std::int64_t nanoseconds) {
    std::array<ResumedChannel, kChannelCount> channels;
    for (const TimedMessage &message : schedule.messages) {
        if (message.nanoseconds >= nanoseconds)
            break;
        if (message.sysex >= 0)
            continue;
        // The low byte is the status, split into channel and kind by the masks; the data bytes are
        // masked to seven bits.
        const auto status = static_cast<std::uint8_t>(message.shortMessage);
        channels[status & midi::kChannelMask].Follow(status & midi::kKindMask,
                                                     (message.shortMessage >> 8) & 0x7F,
                                                     (message.shortMessage >> 16) & 0x7F);
    }
    std::vector<std::uint32_t> out;
    for (int channel = 0; channel < kChannelCount; ++channel)
        channels[channel].SendTo(channel, out);
    return out;
}

std::vector<std::vector<std::uint8_t>> ResumePartDataSets(const Schedule &schedule,
                                                          std::int64_t nanoseconds) {
    constexpr std::size_t kAddressAt = 6; // F0 41 dev 42 12 40 [1x yy]
    // For each part address, the index of the last data set sent to it; a later set to the same
    // two address bytes replaces the earlier one.
    std::map<std::pair<std::uint8_t, std::uint8_t>, std::int32_t> lastTo;
    for (const TimedMessage &message : schedule.messages) {
        if (message.nanoseconds >= nanoseconds)
            break;
        if (message.sysex < 0)
            continue;
        const std::vector<std::uint8_t> &bytes = schedule.sysex[static_cast<std::size_t>(message.sysex)];
        // The stored bytes begin with F0, hence subspan(1). A module reset forgets the data sets
        // before it, e.g. sets at 1 s and 3 s around a reset at 2 s leave only the one at 3 s.
        if (IsModuleReset(std::span(bytes).subspan(1)))
            lastTo.clear();
        else if (sysex::IsPartDataSet(bytes))
            lastTo[{bytes[kAddressAt], bytes[kAddressAt + 1]}] = message.sysex;
    }
    std::vector<std::int32_t> passed;
    for (const auto &[address, index] : lastTo)
        passed.push_back(index);
    std::ranges::sort(passed); // the schedule keeps its system exclusive messages in the order they pass
    std::vector<std::vector<std::uint8_t>> out;
    for (const std::int32_t index : passed)
        out.push_back(schedule.sysex[static_cast<std::size_t>(index)]);
    return out;
}

} // namespace song
