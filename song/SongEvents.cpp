/*
 * Merges every track's events into one list in the order a sequencer plays them, and tells what
 * single events are by comparing their bytes with the system exclusive constants and the part
 * parameter tables: module resets, set-up and part-setting controllers, GS part data sets and part
 * NRPNs. A track's sole channel comes from a scan of its channel messages.
 */
#include "song/SongEvents.h"

#include "gs/PartParameters.h"
#include "midi/MidiConstants.h"
#include "midi/SystemMessages.h"

#include <algorithm>
#include <ranges>

namespace song {

std::vector<EventRef> MergedEvents(const Song &song) {
    // The events are counted first so that the merged list is reserved once.
    std::size_t count = 0;
    for (const SmfTrack &track : song.tracks)
        count += track.events.size();
    std::vector<EventRef> merged;
    merged.reserve(count);
    for (std::uint32_t t = 0; t < song.tracks.size(); ++t) {
        const auto &events = song.tracks[t].events;
        for (std::uint32_t i = 0; i < events.size(); ++i)
            merged.push_back({events[i].tick, t, i});
    }
    // Each track is in tick order already; a stable sort keeps track order
    // and then file order among the events of one tick.
    std::ranges::stable_sort(merged, {}, &EventRef::tick);
    return merged;
}

// `data` starts after F0, so both constants are compared from their second byte on; a GM System On
// must match whole, and a GS Reset at every position but the device id.
bool IsModuleReset(std::span<const std::uint8_t> data) {
    // The device id of a GS Reset is whatever the song addressed.
    constexpr std::size_t kDeviceIdAfterStart = 1;
    const std::span<const std::uint8_t> gs(sysex::kGsReset.data() + 1, sysex::kGsReset.size() - 1);
    const std::span<const std::uint8_t> gm(sysex::kGmSystemOn.data() + 1,
                                           sysex::kGmSystemOn.size() - 1);
    if (data.size() == gm.size() && std::ranges::equal(data, gm))
        return true;
    if (data.size() != gs.size())
        return false;
    for (std::size_t i = 0; i < gs.size(); ++i)
        if (i != kDeviceIdAfterStart && data[i] != gs[i])
            return false;
    return true;
}

// Bank select counts, and so does each controller-carried parameter whose group is not Part; those
// of the Part group do not.
bool IsSetUpController(int number) {
    if (number == midi::kCcBankMsb || number == midi::kCcBankLsb)
        return true;
    return std::ranges::any_of(ParametersCarriedBy(Carrier::Controller), [&](const PartParameter *level) {
        return level->group != PartGroup::Part && level->number == number;
    });
}

bool IsPartSettingController(int number) {
    return PartSettingCarriedBy(Carrier::Controller, number) != nullptr;
}

std::optional<GsPartSettingMessage> GsPartSettingOf(std::span<const std::uint8_t> data) {
    // 41 dev 42 12 40 1x yy vv sum F7
    constexpr std::size_t kSize = 10;
    // The fixed bytes are checked where they stand: data[0] against kRoland, data[2] against
    // kGsModel, data[3] against kDataSet, data[4] against 40 and data[9] against F7; data[1], the
    // device id, may be anything.
    if (data.size() != kSize || data[0] != sysex::kRoland || data[2] != sysex::kGsModel ||
        data[3] != sysex::kDataSet || data[4] != 0x40 || data[9] != midi::kSysExEnd)
        return std::nullopt;
    const int channel = sysex::ChannelOfGsPartBlock(data[5]);
    const PartParameter *row = PartSettingCarriedBy(Carrier::GsSysEx, data[6]);
    // A negative channel means data[5] names no part block; the checksum over the three address
    // bytes and the value, data[7], must equal data[8].
    if (channel < 0 || !row ||
        sysex::RolandChecksum({data[4], data[5], data[6]}, data[7]) != data[8])
        return std::nullopt;
    return GsPartSettingMessage{channel, row, ValueOfGsPartData(*row, data[7])};
}

bool IsPartNrpn(int msb, int lsb) {
    return msb == kNrpnMsb &&
           std::ranges::any_of(ParametersCarriedBy(Carrier::Nrpn),
                               [&](const PartParameter *parameter) { return parameter->number == lsb; });
}

int SoleChannelOf(const SmfTrack &track, const std::vector<bool> *left) {
    // Returns kNoChannel when no message counts; the first channel that differs returns
    // kSeveralChannels at once, e.g. messages on channels 2, 2 and then 5 give kSeveralChannels at
    // the third.
    int sole = kNoChannel;
    for (std::size_t i = 0; i < track.events.size(); ++i) {
        const SmfEvent &event = track.events[i];
        if (!IsChannelMessage(event) || (left && (*left)[i]))
            continue;
        if (sole >= 0 && ChannelOf(event) != sole)
            return kSeveralChannels;
        sole = ChannelOf(event);
    }
    return sole;
}

} // namespace song
