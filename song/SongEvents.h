#pragma once
// The song's events as a sequencer plays them: all tracks merged by tick,
// events at one tick in track order and then in file order, and what a
// module makes of the ones that set a part up.

#include "gs/PartParameters.h"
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

// A controller of the part set-up the editor decides throughout a song: bank
// select, volume, expression, reverb, chorus.
bool IsSetUpController(int number);
// A controller of a part setting (pan): the editor decides it until the
// channel's first note, and the song's later moves are heard.
bool IsPartSettingController(int number);

// A GS part data set of a part setting (key shift, velocity sense), as an F0
// event's data: its channel, row and value. A wrong checksum is no message.
struct GsPartSettingMessage {
    int channel;
    const PartParameter *row;
    int value;
};
std::optional<GsPartSettingMessage> GsPartSettingOf(std::span<const std::uint8_t> sysexData);
// An NRPN of the part table's.
bool IsPartNrpn(int msb, int lsb);

// Which NRPN or RPN a channel's data entry goes to, and where the messages
// that chose it are: whether those are a part's set-up is known only at the
// data entry after them (a part NRPN, or the bend range or a tuning).
// Choosing one kind of parameter forgets the other. `Where` is how the
// caller finds a message again.
enum class ParameterKind { Nrpn, Rpn };
template <typename Where, ParameterKind Kind> class ParameterSelection {
  public:
    enum class Seen { Other, Selection, PartData };

    Seen Controller(int number, int value, Where where) {
        constexpr bool rpn = Kind == ParameterKind::Rpn;
        constexpr int msb = rpn ? midi::kCcRpnMsb : midi::kCcNrpnMsb;
        constexpr int lsb = rpn ? midi::kCcRpnLsb : midi::kCcNrpnLsb;
        constexpr int otherMsb = rpn ? midi::kCcNrpnMsb : midi::kCcRpnMsb;
        constexpr int otherLsb = rpn ? midi::kCcNrpnLsb : midi::kCcRpnLsb;
        if (number == msb || number == lsb) {
            (number == msb ? msb_ : lsb_) = value;
            chosenBy_[number == msb ? 0 : 1] = where;
            return Seen::Selection;
        }
        if (number == otherMsb || number == otherLsb) {
            *this = {};
            return Seen::Other;
        }
        if (number == midi::kCcDataEntry || number == midi::kCcDataEntryLsb)
            return ChosePart() ? Seen::PartData : Seen::Other;
        return Seen::Other;
    }
    // The part setting an RPN selection chose, or null.
    const PartParameter *Row() const
        requires(Kind == ParameterKind::Rpn)
    {
        return msb_ == 0 ? PartSettingCarriedBy(Carrier::Rpn, lsb_) : nullptr;
    }
    // The selection messages of the part parameter whose data was just seen.
    const std::array<std::optional<Where>, 2> &ChosenBy() const { return chosenBy_; }

  private:
    bool ChosePart() const {
        if constexpr (Kind == ParameterKind::Rpn)
            return Row() != nullptr;
        else
            return IsPartNrpn(msb_, lsb_);
    }

    int msb_ = -1;
    int lsb_ = -1;
    std::array<std::optional<Where>, 2> chosenBy_;
};
template <typename Where> using NrpnSelection = ParameterSelection<Where, ParameterKind::Nrpn>;
template <typename Where> using RpnSelection = ParameterSelection<Where, ParameterKind::Rpn>;

// The channel that every channel message of a track is on, or one of these.
// Events marked in `left` (by index, when given) do not count.
inline constexpr int kNoChannel = -1;
inline constexpr int kSeveralChannels = -2;
int SoleChannelOf(const SmfTrack &track, const std::vector<bool> *left = nullptr);

} // namespace song
