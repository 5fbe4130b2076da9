#include "song/SongSchedule.h"

#include "gs/ChannelData.h"
#include "gs/PartParameters.h"
#include "midi/MidiConstants.h"
#include "song/SongEvents.h"
#include "song/SongSetUp.h"
#include "song/TempoMap.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

namespace song {

namespace {

std::uint32_t Pack(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    return status | (std::uint32_t{data1} << 8) | (std::uint32_t{data2} << 16);
}

} // namespace

Schedule BuildSchedule(const Song &song) {
    const std::vector<EventRef> merged = MergedEvents(song);
    const TempoMap map(song);
    Schedule schedule;
    schedule.messages.reserve(merged.size());
    std::vector<bool> dropped; // alongside schedule.messages, for late decisions
    dropped.reserve(merged.size());
    std::array<NrpnSelection<std::size_t>, kChannelCount> selections;
    // The part settings a song gives before a channel's first note are its
    // set-up, which the editor's replaces; later moves of them are heard.
    const FirstNotes firstNotes = ReadSetUp(song).firstNotes;
    std::array<RpnSelection<std::size_t>, kChannelCount> rpnSelections;
    std::size_t position = 0;
    // A system exclusive message sent in packets, per track: the packets of
    // one message are one track's, whatever other tracks send between them.
    std::vector<std::vector<std::uint8_t>> pendingOfTrack(song.tracks.size());
    std::uint32_t lastTick = 0;

    auto add = [&](std::int64_t at, std::uint32_t message, std::int32_t sysex) {
        schedule.messages.push_back({at, message, sysex});
        dropped.push_back(false);
        return schedule.messages.size() - 1;
    };
    auto addSysex = [&](std::int64_t at, std::vector<std::uint8_t> bytes) {
        const auto data = std::span(bytes).subspan(1);
        if (IsModuleReset(data))
            return;
        if (const auto setting = GsPartSettingOf(data))
            if (position < firstNotes[setting->channel])
                return;
        schedule.sysex.push_back(std::move(bytes));
        add(at, 0, static_cast<std::int32_t>(schedule.sysex.size() - 1));
    };

    for (; position < merged.size(); ++position) {
        const EventRef &ref = merged[position];
        const SmfTrack &track = song.tracks[ref.track];
        const SmfEvent &event = track.events[ref.index];
        lastTick = std::max(lastTick, event.tick);
        if (event.status == kMetaEvent)
            continue;
        const std::int64_t at = map.Nanoseconds(event.tick);
        const auto data = track.DataOf(event);
        std::vector<std::uint8_t> &pending = pendingOfTrack[ref.track];
        if (event.status == midi::kSysExStart) {
            pending.assign(1, midi::kSysExStart);
            pending.insert(pending.end(), data.begin(), data.end());
            if (pending.back() == midi::kSysExEnd)
                addSysex(at, std::move(pending)), pending.clear();
            continue;
        }
        if (event.status == midi::kSysExEnd) {
            if (!pending.empty()) { // a further packet of a divided message
                pending.insert(pending.end(), data.begin(), data.end());
                if (pending.back() == midi::kSysExEnd)
                    addSysex(at, std::move(pending)), pending.clear();
            } else if (!data.empty() && data.front() == midi::kSysExStart &&
                       data.back() == midi::kSysExEnd) {
                addSysex(at, {data.begin(), data.end()});
            } else if (data.size() >= 2 && data.size() <= 3 && data[0] >= 0x80 && data[0] < 0xF0) {
                add(at, Pack(data[0], data[1], data.size() == 3 ? data[2] : 0), -1);
            }
            continue;
        }
        const int channel = ChannelOf(event);
        const std::uint8_t kind = event.status & midi::kKindMask;
        const std::uint8_t d1 = data[0];
        const std::uint8_t d2 = data.size() > 1 ? data[1] : 0;
        if (kind == midi::kProgramChange)
            continue;
        if (kind == midi::kControlChange) {
            if (IsSetUpController(d1))
                continue;
            const bool inSetUp = position < firstNotes[channel];
            if (inSetUp && IsPartSettingController(d1))
                continue;
            // The cancel after a set-up's RPN goes with it.
            if (inSetUp && (d1 == midi::kCcRpnMsb || d1 == midi::kCcRpnLsb) && d2 == midi::kRpnNull)
                continue;
            auto &rpn = rpnSelections[channel];
            if (rpn.Controller(d1, d2, schedule.messages.size()) ==
                    RpnSelection<std::size_t>::Seen::PartData &&
                inSetUp) {
                for (const auto &at : rpn.ChosenBy())
                    if (at)
                        dropped[*at] = true;
                continue;
            }
            auto &selection = selections[channel];
            // Where add() puts this message, should it be a selection.
            const std::size_t next = schedule.messages.size();
            if (selection.Controller(d1, d2, next) == NrpnSelection<std::size_t>::Seen::PartData) {
                for (const auto &at : selection.ChosenBy())
                    if (at)
                        dropped[*at] = true;
                continue;
            }
        }
        add(at, Pack(event.status, d1, d2), -1);
    }

    std::size_t kept = 0;
    for (std::size_t i = 0; i < schedule.messages.size(); ++i)
        if (!dropped[i])
            schedule.messages[kept++] = schedule.messages[i];
    schedule.messages.resize(kept);
    schedule.lengthNanoseconds = map.Nanoseconds(lastTick);
    schedule.beats = BeatMarks(song, map, lastTick);
    return schedule;
}

std::vector<std::uint32_t> ResumeMessages(const Schedule &schedule, std::int64_t nanoseconds) {
    struct ChannelState {
        std::array<int, 128> controllers;
        int pressure = -1;
        int bendLsb = -1, bendMsb = -1;
        int rpnMsb = -1, rpnLsb = -1;
        std::map<std::pair<int, int>, std::pair<int, int>> rpnValues; // data entry MSB, LSB
        ChannelState() { controllers.fill(-1); }
    };
    std::array<ChannelState, kChannelCount> channels;
    for (const TimedMessage &message : schedule.messages) {
        if (message.nanoseconds >= nanoseconds)
            break;
        if (message.sysex >= 0)
            continue;
        const auto status = static_cast<std::uint8_t>(message.shortMessage);
        const int d1 = (message.shortMessage >> 8) & 0x7F;
        const int d2 = (message.shortMessage >> 16) & 0x7F;
        ChannelState &state = channels[status & midi::kChannelMask];
        switch (status & midi::kKindMask) {
        case midi::kControlChange:
            if (d1 == midi::kCcRpnMsb)
                state.rpnMsb = d2;
            else if (d1 == midi::kCcRpnLsb)
                state.rpnLsb = d2;
            else if (d1 == midi::kCcNrpnMsb || d1 == midi::kCcNrpnLsb)
                state.rpnMsb = state.rpnLsb = -1;
            else if (d1 == midi::kCcDataEntry || d1 == midi::kCcDataEntryLsb) {
                if (state.rpnMsb >= 0 && state.rpnLsb >= 0 && state.rpnMsb != 0x7F) {
                    auto &value = state.rpnValues.try_emplace({state.rpnMsb, state.rpnLsb}, -1, -1)
                                      .first->second;
                    (d1 == midi::kCcDataEntry ? value.first : value.second) = d2;
                }
            } else if (d1 < midi::kCcAllSoundOff)
                state.controllers[d1] = d2; // not the channel mode messages
            break;
        case midi::kChannelPressure:
            state.pressure = d1;
            break;
        case midi::kPitchBend:
            state.bendLsb = d1;
            state.bendMsb = d2;
            break;
        default:
            break;
        }
    }
    std::vector<std::uint32_t> out;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const ChannelState &state = channels[channel];
        const auto cc = static_cast<std::uint8_t>(midi::kControlChange | channel);
        auto controller = [&](int number, int value) {
            out.push_back(Pack(cc, static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(value)));
        };
        for (int number = 0; number < 128; ++number)
            if (state.controllers[number] >= 0)
                controller(number, state.controllers[number]);
        for (const auto &[rpn, value] : state.rpnValues) {
            controller(midi::kCcRpnMsb, rpn.first);
            controller(midi::kCcRpnLsb, rpn.second);
            if (value.first >= 0)
                controller(midi::kCcDataEntry, value.first);
            if (value.second >= 0)
                controller(midi::kCcDataEntryLsb, value.second);
        }
        if (!state.rpnValues.empty()) {
            controller(midi::kCcRpnMsb, 0x7F);
            controller(midi::kCcRpnLsb, 0x7F);
        }
        if (state.pressure >= 0)
            out.push_back(Pack(static_cast<std::uint8_t>(midi::kChannelPressure | channel),
                               static_cast<std::uint8_t>(state.pressure), 0));
        if (state.bendMsb >= 0)
            out.push_back(Pack(static_cast<std::uint8_t>(midi::kPitchBend | channel),
                               static_cast<std::uint8_t>(state.bendLsb),
                               static_cast<std::uint8_t>(state.bendMsb)));
    }
    return out;
}

} // namespace song
