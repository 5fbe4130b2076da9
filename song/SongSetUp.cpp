/*
 * Works out the set-up a song gives each of the sixteen parts, and marks which of the song's
 * events the editor's set-up replaces. ReadSetUp replays the merged events in time order through
 * one PartState per channel, a model of the module's part. It takes each channel's values when
 * that channel plays its first note. The resulting FirstNotes then steer SetUpMarker through the
 * same merged order, so ReadSetUp must run before ReplacedSetUpEvents or SetUpReplacesSysex.
 * ChannelTracks picks the format 1 track that names each channel.
 */
#include "song/SongSetUp.h"

#include "gs/PartParameters.h"
#include "midi/MidiConstants.h"
#include "song/SongEvents.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

namespace song {

namespace {

// An NRPN byte the song has not sent since the last reset or RPN selection; no controller value
// equals it, so DataEntry waits for both bytes.
constexpr int kNoSelection = -1;
// An NRPN LSB of this value selects nothing, so data entry after it changes no part.
constexpr int kNullParameter = 0x7F;

// One part as the module holds it while the song runs.
class PartState {
  public:
    // Puts the part back to its power-on state. That state includes the pending bank and one
    // MSB/LSB pair per RPN-carried parameter, so a later entry of one half meets the default other
    // half.
    void Reset(int channel) {
        values_ = DefaultChannelValues(channel);
        bankMsb_ = values_.Variation;
        bankLsb_ = values_.Map;
        nrpnMsb_ = nrpnLsb_ = kNoSelection;
        rpn_ = {};
        rpnData_.clear();
        for (const PartParameter *row : ParametersCarriedBy(Carrier::Rpn)) {
            const RpnDataBytes data = RpnData(*row, row->defaultValue);
            // A default with no LSB (below zero) is kept as 0, so a later MSB-only entry still
            // decodes to a value.
            rpnData_[row->number] = {data.msb, std::max(data.lsb, 0)};
        }
    }

    void Controller(int number, int value) {
        switch (number) {
        // Bank select only waits here; Program applies it, as a module does.
        case midi::kCcBankMsb:
            bankMsb_ = value;
            return;
        case midi::kCcBankLsb:
            bankLsb_ = value;
            return;
        case midi::kCcNrpnMsb:
            nrpnMsb_ = value;
            // Choosing an NRPN ends any RPN selection, so later data entry goes to the NRPN only.
            rpn_ = {};
            return;
        case midi::kCcNrpnLsb:
            nrpnLsb_ = value;
            rpn_ = {};
            return;
        case midi::kCcRpnMsb:
        case midi::kCcRpnLsb:
            // An RPN selection takes data entry away from the NRPN.
            nrpnMsb_ = nrpnLsb_ = kNoSelection;
            rpn_.Controller(number, value, 0);
            return;
        case midi::kCcDataEntry:
            // The MSB goes to both the NRPN and the RPN handler. Each does nothing unless its own
            // selection is live, and the two selections clear each other.
            DataEntry(value);
            RpnDataEntry(number, value);
            return;
        case midi::kCcDataEntryLsb:
            RpnDataEntry(number, value);
            return;
        default:
            break;
        }
        // Any other controller that carries a part parameter (a level, for one) sets it directly.
        for (const PartParameter *level : ParametersCarriedBy(Carrier::Controller))
            if (level->number == number)
                values_.*level->field = value;
    }

    void Program(int program) {
        values_.Program = program;
        values_.Variation = bankMsb_;
        values_.Map = bankLsb_;
    }

    void PartSetting(const PartParameter &row, int value) { values_.*row.field = value; }

    const TChannelData &Values() const { return values_; }

  private:
    void DataEntry(int value) {
        // Only the part NRPN page counts. Data is stored less kNrpnOffset, so the field holds the
        // signed setting.
        if (nrpnMsb_ != kNrpnMsb || nrpnLsb_ == kNullParameter)
            return;
        for (const PartParameter *parameter : ParametersCarriedBy(Carrier::Nrpn))
            if (parameter->number == nrpnLsb_)
                values_.*parameter->field = value - kNrpnOffset;
    }

    // A 14-bit RPN keeps the half the song did not send, as a module does.
    void RpnDataEntry(int number, int value) {
        const PartParameter *row = rpn_.Row();
        if (!row)
            return;
        // operator[] makes an entry for an RPN row that Reset did not fill.
        auto &data = rpnData_[row->number];
        (number == midi::kCcDataEntry ? data.msb : data.lsb) = value;
        // With no MSB yet, an LSB alone is held but changes no value.
        if (data.msb >= 0)
            values_.*row->field = ValueOfRpnData(*row, data.msb, data.lsb);
    }

    TChannelData values_{};
    RpnSelection<int> rpn_;
    std::map<int, RpnDataBytes> rpnData_;
    int bankMsb_ = 0;
    int bankLsb_ = 0;
    int nrpnMsb_ = kNoSelection;
    int nrpnLsb_ = kNoSelection;
};

// Returns the first Track Name meta event. The view points into the track's data and lives only as
// long as the track.
std::optional<std::string_view> TrackName(const SmfTrack &track) {
    for (const SmfEvent &event : track.events)
        if (event.status == kMetaEvent && event.metaType == kMetaTrackName) {
            const auto data = track.DataOf(event);
            return std::string_view(reinterpret_cast<const char *>(data.data()), data.size());
        }
    return std::nullopt;
}

} // namespace

namespace {
std::array<int, kChannelCount> ChannelTracksLeaving(const Song &song,
                                                    const std::vector<std::vector<bool>> *left) {
    std::array<int, kChannelCount> tracks;
    tracks.fill(-1);
    // A format 0 song's single track holds every channel, so no channel has its own.
    if (song.format != 1)
        return tracks;
    for (std::size_t t = 1; t < song.tracks.size(); ++t) {
        // Track 0 is skipped because its name is the song's title.
        int channel = SoleChannelOf(song.tracks[t], left ? &(*left)[t] : nullptr);
        // A track of one channel's set-up alone gets that set-up back.
        if (channel == kNoChannel && left)
            channel = SoleChannelOf(song.tracks[t]);
        // The first qualifying track wins; a later track of the same channel is ignored. Results
        // below zero (no sole channel) are skipped.
        if (channel >= 0 && tracks[channel] < 0)
            tracks[channel] = static_cast<int>(t);
    }
    return tracks;
}
} // namespace

std::array<int, kChannelCount> ChannelTracks(const Song &song) {
    return ChannelTracksLeaving(song, nullptr);
}

std::array<int, kChannelCount> ChannelTracks(const Song &song,
                                             const std::vector<std::vector<bool>> &left) {
    return ChannelTracksLeaving(song, &left);
}

SongSetUp ReadSetUp(const Song &song) {
    const std::vector<EventRef> merged = MergedEvents(song);
    std::array<PartState, kChannelCount> parts;
    for (int channel = 0; channel < kChannelCount; ++channel)
        parts[channel].Reset(channel);
    SongSetUp result;
    // merged.size() marks a channel with no note. The writer and SetUpMarker read it as "set-up
    // runs to the end".
    result.firstNotes.fill(merged.size());
    std::array<bool, kChannelCount> sounded{};
    int silent = kChannelCount;

    // The walk stops once all sixteen channels have sounded, since nothing after that can change a
    // result.
    for (std::size_t position = 0; position < merged.size() && silent > 0; ++position) {
        const SmfTrack &track = song.tracks[merged[position].track];
        const SmfEvent &event = track.events[merged[position].index];
        if (event.status == 0xF0) {
            // A GS Reset or GM System On restores the defaults only for channels still silent; a
            // channel that has played keeps the values it sounded with.
            if (IsModuleReset(track.DataOf(event))) {
                for (int channel = 0; channel < kChannelCount; ++channel)
                    if (!sounded[channel])
                        parts[channel].Reset(channel);
            } else if (const auto setting = GsPartSettingOf(track.DataOf(event))) {
                if (!sounded[setting->channel])
                    parts[setting->channel].PartSetting(*setting->row, setting->value);
            }
            continue;
        }
        if (!IsChannelMessage(event))
            continue;
        const int channel = ChannelOf(event);
        // After its first note a channel's messages belong to the song, not its set-up.
        if (sounded[channel])
            continue;
        const auto data = track.DataOf(event);
        switch (event.status & midi::kKindMask) {
        case midi::kNoteOn:
            // Note-on with velocity 0 is a note-off and does not end the set-up.
            if (data[1] == 0)
                break; // a note-off
            sounded[channel] = true;
            result.firstNotes[channel] = position;
            result.channels[channel] = parts[channel].Values();
            --silent;
            break;
        case midi::kControlChange:
            parts[channel].Controller(data[0], data[1]);
            break;
        case midi::kProgramChange:
            parts[channel].Program(data[0]);
            break;
        default:
            break;
        }
    }
    // A channel that never plays takes the state left at the song's end.
    for (int channel = 0; channel < kChannelCount; ++channel)
        if (!sounded[channel])
            result.channels[channel] = parts[channel].Values();

    // Names come from the song's own tracks, before any events are removed.
    const auto tracks = ChannelTracks(song);
    for (int channel = 0; channel < kChannelCount; ++channel)
        if (tracks[channel] >= 0)
            if (const auto name = TrackName(song.tracks[tracks[channel]]))
                SetTrackName(result.channels[channel], *name);
    return result;
}

namespace {

// The messages before a channel's first note (or, with the edits held, for
// the whole song) that its set-up gives way to.
class SetUpMarker {
  public:
    SetUpMarker(const Song &song, const FirstNotes &firstNotes, EditorSetUp hold)
        : song_(song), firstNotes_(firstNotes), hold_(hold), marks_(song.tracks.size()) {
        for (std::size_t t = 0; t < song.tracks.size(); ++t)
            marks_[t].assign(song.tracks[t].events.size(), false);
    }

    // Events must arrive in merged order: the RPN/NRPN selections and the firstNotes comparisons
    // depend on it.
    void Event(std::size_t position, const EventRef &ref) {
        const SmfTrack &track = song_.tracks[ref.track];
        const SmfEvent &event = track.events[ref.index];
        if (event.status == midi::kSysExStart) {
            if (SetUpReplacesSysex(track.DataOf(event), position, firstNotes_, hold_))
                Mark(ref);
        } else if (IsChannelMessage(event)) {
            ChannelMessage(position, ref, event.status, track.DataOf(event));
        }
    }

    // Rvalue-only, so the marks are moved out once the marker is spent.
    EventMarks Marks() && { return std::move(marks_); }

  private:
    void ChannelMessage(std::size_t position, const EventRef &ref, std::uint8_t status,
                        std::span<const std::uint8_t> data) {
        const int channel = status & midi::kChannelMask;
        const bool inSetUp = position < firstNotes_[channel];
        // With WholeSong, a channel's program changes, set-up controllers and part NRPN data after
        // its first note are still marked. Part-setting controllers, RPNs and GS data sets after
        // it pass.
        if (!inSetUp && hold_ != EditorSetUp::WholeSong)
            return;
        const std::uint8_t kind = status & midi::kKindMask;
        if (kind == midi::kProgramChange)
            Mark(ref);
        if (kind != midi::kControlChange)
            return;
        const int number = data[0];
        const bool cancelsRpn =
            (number == midi::kCcRpnMsb || number == midi::kCcRpnLsb) && data[1] == midi::kRpnNull;
        auto &rpn = rpnSelections_[channel];
        auto &nrpn = nrpnSelections_[channel];
        // A set-up's RPN ends with a cancel, which goes with it; a part
        // parameter's data goes, and so do the messages that chose it.
        if (IsSetUpController(number) ||
            (inSetUp && (IsPartSettingController(number) || cancelsRpn)))
            Mark(ref);
        else if (inSetUp && rpn.Controller(number, data[1], ref) == RpnSelection<EventRef>::Seen::PartData)
            MarkChosen(ref, rpn.ChosenBy());
        else if (nrpn.Controller(number, data[1], ref) == NrpnSelection<EventRef>::Seen::PartData)
            MarkChosen(ref, nrpn.ChosenBy());
    }

    void Mark(const EventRef &ref) { marks_[ref.track][ref.index] = true; }
    void MarkChosen(const EventRef &ref, const std::array<std::optional<EventRef>, 2> &chosenBy) {
        Mark(ref);
        for (const auto &at : chosenBy)
            if (at)
                Mark(*at);
    }

    const Song &song_;
    const FirstNotes &firstNotes_;
    const EditorSetUp hold_;
    EventMarks marks_;
    std::array<NrpnSelection<EventRef>, kChannelCount> nrpnSelections_;
    std::array<RpnSelection<EventRef>, kChannelCount> rpnSelections_;
};

} // namespace

bool SetUpReplacesSysex(std::span<const std::uint8_t> data, std::size_t position,
                        const FirstNotes &firstNotes, EditorSetUp hold) {
    // A reset would undo the set-up: it goes for the whole song, or until
    // every channel has played with it.
    if (IsModuleReset(data))
        return hold == EditorSetUp::WholeSong || position < *std::ranges::max_element(firstNotes);
    const auto setting = GsPartSettingOf(data);
    // A GS part setting is replaced only before its own channel's first note.
    return setting && position < firstNotes[setting->channel];
}

EventMarks ReplacedSetUpEvents(const Song &song, const std::vector<EventRef> &merged,
                               const FirstNotes &firstNotes, EditorSetUp hold) {
    // One pass in merged order; the result is indexed like song.tracks[t].events[i].
    SetUpMarker marker(song, firstNotes, hold);
    for (std::size_t position = 0; position < merged.size(); ++position)
        marker.Event(position, merged[position]);
    return std::move(marker).Marks();
}

} // namespace song
