#pragma once
// The song's events as a sequencer plays them: all tracks merged by tick,
// events at one tick in track order and then in file order, and what a
// module makes of the ones that set a part up.

#include "midi/MidiConstants.h"
#include "song/SmfReader.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace song {

struct EventRef {
    std::uint32_t tick = 0;
    std::uint32_t track = 0;
    std::uint32_t index = 0; // into the track's events
};

std::vector<EventRef> MergedEvents(const Song &song);

inline const SmfEvent &EventOf(const Song &song, const EventRef &ref) {
    return song.tracks[ref.track].events[ref.index];
}

// A channel message's status: 80..EF.
inline bool IsChannelMessage(const SmfEvent &event) { return event.status >= 0x80 && event.status < 0xF0; }
inline int ChannelOf(const SmfEvent &event) { return event.status & 0x0F; }

// A GS Reset (any device id) or a GM System On, as an F0 event's data (the
// bytes after F0).
bool IsModuleReset(std::span<const std::uint8_t> sysexData);

// A controller of the part set-up the editor decides: bank select, volume,
// expression, reverb, chorus.
bool IsSetUpController(int number);
// An NRPN of the part table's.
bool IsPartNrpn(int msb, int lsb);

// Which NRPN a channel's data entry goes to, and where the messages that
// chose it are: whether those are a part's set-up is known only at the data
// entry after them. `Where` is how the caller finds a message again.
template <typename Where> class NrpnSelection {
  public:
    enum class Seen { Other, Selection, PartData };

    Seen Controller(int number, int value, Where where) {
        switch (number) {
        case midi::kCcNrpnMsb:
            msb_ = value;
            chosenBy_[0] = where;
            return Seen::Selection;
        case midi::kCcNrpnLsb:
            lsb_ = value;
            chosenBy_[1] = where;
            return Seen::Selection;
        case midi::kCcRpnMsb:
        case midi::kCcRpnLsb:
            *this = {};
            return Seen::Other;
        case midi::kCcDataEntry:
        case midi::kCcDataEntryLsb:
            return IsPartNrpn(msb_, lsb_) ? Seen::PartData : Seen::Other;
        default:
            return Seen::Other;
        }
    }
    // The selection messages of the part NRPN whose data was just seen.
    const std::array<std::optional<Where>, 2> &ChosenBy() const { return chosenBy_; }

  private:
    int msb_ = -1;
    int lsb_ = -1;
    std::array<std::optional<Where>, 2> chosenBy_;
};

// The channel that a format 1 track's first channel message is on, or -1.
int FirstChannelOf(const SmfTrack &track);

} // namespace song
