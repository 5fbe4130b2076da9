#include "song/SongEvents.h"

#include "gs/PartParameters.h"
#include "midi/MidiConstants.h"
#include "midi/SystemMessages.h"

#include <algorithm>
#include <ranges>

namespace song {

std::vector<EventRef> MergedEvents(const Song &song) {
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

bool IsSetUpController(int number) {
    if (number == midi::kCcBankMsb || number == midi::kCcBankLsb)
        return true;
    return std::ranges::any_of(ParametersCarriedBy(Carrier::Controller),
                               [&](const PartParameter *level) { return level->number == number; });
}

bool IsPartNrpn(int msb, int lsb) {
    return msb == kNrpnMsb &&
           std::ranges::any_of(ParametersCarriedBy(Carrier::Nrpn),
                               [&](const PartParameter *parameter) { return parameter->number == lsb; });
}

int FirstChannelOf(const SmfTrack &track) {
    for (const SmfEvent &event : track.events)
        if (IsChannelMessage(event))
            return ChannelOf(event);
    return -1;
}

} // namespace song
