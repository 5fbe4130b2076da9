#include "song/SongWriter.h"

#include "files/SafeFileWriter.h"
#include "files/SmfWriter.h"
#include "gs/PartParameters.h"
#include "midi/MidiConstants.h"
#include "midi/SystemMessages.h"
#include "song/SongEvents.h"
#include "song/SongSetUp.h"

#include <algorithm>
#include <optional>

namespace song {

namespace {

using Byte = std::uint8_t;

constexpr std::uint32_t kHeaderLength = 6;

class Out {
  public:
    void Put(Byte b) { bytes_.push_back(static_cast<char>(b)); }
    void Put(std::span<const Byte> bytes) { bytes_.append(reinterpret_cast<const char *>(bytes.data()), bytes.size()); }
    void Put16(std::uint32_t v) { Put(static_cast<Byte>(v >> 8)), Put(static_cast<Byte>(v)); }
    void Put32(std::uint32_t v) { Put16(v >> 16), Put16(v & 0xFFFF); }
    void Number(std::uint32_t v) {
        Byte groups[4];
        int n = 0;
        do {
            groups[n++] = v & 0x7F;
            v >>= 7;
        } while (v && n < 4);
        while (n-- > 1)
            Put(groups[n] | 0x80);
        Put(groups[0]);
    }
    std::string &Bytes() { return bytes_; }

  private:
    std::string bytes_;
};

// A track as it will be written: the events to write, each with its tick.
class TrackOut {
  public:
    void Event(std::uint32_t tick, Byte status, std::span<const Byte> data) {
        Delta(tick);
        body_.Put(status);
        body_.Put(data);
    }
    void Sized(std::uint32_t tick, Byte status, std::optional<Byte> metaType,
               std::span<const Byte> data) {
        Delta(tick);
        body_.Put(status);
        if (metaType)
            body_.Put(*metaType);
        ended_ = metaType == kMetaEndOfTrack;
        body_.Number(static_cast<std::uint32_t>(data.size()));
        body_.Put(data);
    }
    void Name(std::string_view name) {
        Sized(0, kMetaEvent, kMetaTrackName,
              {reinterpret_cast<const Byte *>(name.data()), name.size()});
    }
    void SetUp(int channel, const TChannelData &record) {
        for (const SetUpMessage &message : ChannelSetUpMessages(channel, record)) {
            if (message.front() == midi::kSysExStart)
                Sized(0, message.front(), std::nullopt, std::span(message).subspan(1));
            else
                Event(0, message.front(), std::span(message).subspan(1));
        }
    }
    void End(std::uint32_t tick) {
        constexpr Byte kEmpty[1]{};
        Sized(tick, kMetaEvent, kMetaEndOfTrack, std::span(kEmpty, 0));
    }
    // A track of the song that had no End of Track (an empty chunk, a writer
    // that left it out) gets one after its last event: every track written
    // ends as a Standard MIDI File's must.
    void EndIfOpen() {
        if (!ended_)
            End(last_);
    }
    void WriteTo(Out &out) {
        out.Put(std::span<const Byte>(reinterpret_cast<const Byte *>("MTrk"), 4));
        out.Put32(static_cast<std::uint32_t>(body_.Bytes().size()));
        out.Bytes() += body_.Bytes();
    }

  private:
    void Delta(std::uint32_t tick) {
        body_.Number(tick - last_);
        last_ = tick;
        ended_ = false;
    }
    Out body_;
    std::uint32_t last_ = 0;
    bool ended_ = false; // the last event written is the End of Track
};

// Marks, track by track, the song's own set-up events that the editor's
// replaces.
std::vector<std::vector<bool>> SongSetUpEvents(const Song &song) {
    const std::vector<EventRef> merged = MergedEvents(song);
    const FirstNotes firstNotes = ReadSetUp(song).firstNotes;
    const std::size_t lastFirstNote = *std::ranges::max_element(firstNotes);
    std::vector<std::vector<bool>> removed(song.tracks.size());
    for (std::size_t t = 0; t < song.tracks.size(); ++t)
        removed[t].assign(song.tracks[t].events.size(), false);

    std::array<NrpnSelection<EventRef>, kChannelCount> selections;
    std::array<RpnSelection<EventRef>, kChannelCount> rpnSelections;

    for (std::size_t position = 0; position < merged.size(); ++position) {
        const EventRef &ref = merged[position];
        const SmfTrack &track = song.tracks[ref.track];
        const SmfEvent &event = track.events[ref.index];
        if (event.status == midi::kSysExStart) {
            // A reset before the last first note would undo set-ups written at tick 0.
            if (position < lastFirstNote && IsModuleReset(track.DataOf(event)))
                removed[ref.track][ref.index] = true;
            else if (const auto setting = GsPartSettingOf(track.DataOf(event)))
                if (position < firstNotes[setting->channel])
                    removed[ref.track][ref.index] = true;
            continue;
        }
        if (!IsChannelMessage(event))
            continue;
        const int channel = ChannelOf(event);
        if (position >= firstNotes[channel])
            continue;
        const auto data = track.DataOf(event);
        const Byte kind = event.status & midi::kKindMask;
        if (kind == midi::kProgramChange) {
            removed[ref.track][ref.index] = true;
            continue;
        }
        if (kind != midi::kControlChange)
            continue;
        const bool cancelsRpn = (data[0] == midi::kCcRpnMsb || data[0] == midi::kCcRpnLsb) &&
                                data[1] == midi::kRpnNull;
        // A part parameter's data goes, and so do the messages that chose it.
        const auto removeChosen = [&](const auto &selection) {
            removed[ref.track][ref.index] = true;
            for (const auto &at : selection.ChosenBy())
                if (at)
                    removed[at->track][at->index] = true;
        };
        if (IsSetUpController(data[0]) || IsPartSettingController(data[0]) || cancelsRpn) {
            // A set-up's RPN ends with a cancel, which goes with it.
            removed[ref.track][ref.index] = true;
        } else if (rpnSelections[channel].Controller(data[0], data[1], ref) ==
                   RpnSelection<EventRef>::Seen::PartData) {
            removeChosen(rpnSelections[channel]);
        } else if (selections[channel].Controller(data[0], data[1], ref) ==
                   NrpnSelection<EventRef>::Seen::PartData) {
            removeChosen(selections[channel]);
        }
    }
    return removed;
}

} // namespace

std::string SongWithSetUp(const Song &song, const ChannelBank &channels) {
    const auto removed = SongSetUpEvents(song);
    const auto channelTracks = ChannelTracks(song);
    // What goes at the start of each of the song's tracks.
    std::vector<std::vector<int>> setUpsOf(song.tracks.size());
    std::vector<int> ownTracks; // channels that get a track of their own
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (channelTracks[channel] >= 0)
            setUpsOf[channelTracks[channel]].push_back(channel);
        else if (song.format == 1)
            ownTracks.push_back(channel);
        else
            setUpsOf[0].push_back(channel);
    }
    auto namedChannel = [&](std::size_t t) {
        for (int channel = 0; channel < kChannelCount; ++channel)
            if (channelTracks[channel] == static_cast<int>(t))
                return channel;
        return -1;
    };

    Out out;
    out.Put(std::span<const Byte>(reinterpret_cast<const Byte *>("MThd"), 4));
    out.Put32(kHeaderLength);
    out.Put16(static_cast<std::uint32_t>(song.format));
    out.Put16(static_cast<std::uint32_t>(song.tracks.size() + ownTracks.size()));
    out.Put16(song.division);

    for (std::size_t t = 0; t < song.tracks.size(); ++t) {
        const SmfTrack &track = song.tracks[t];
        TrackOut written;
        const int named = namedChannel(t);
        if (t == 0)
            written.Sized(0, midi::kSysExStart, std::nullopt,
                          std::span(sysex::kGsReset).subspan(1));
        // The channel's name leads its track, in place of the first name a
        // reader would take; a song written twice comes out the same.
        bool nameReplaced = named < 0;
        if (named >= 0)
            written.Name(TrackNameOf(channels[named]));
        for (int channel : setUpsOf[t])
            written.SetUp(channel, channels[channel]);
        for (std::size_t i = 0; i < track.events.size(); ++i) {
            if (removed[t][i])
                continue;
            const SmfEvent &event = track.events[i];
            const auto data = track.DataOf(event);
            if (event.status == kMetaEvent) {
                if (event.metaType == kMetaTrackName && !nameReplaced) {
                    nameReplaced = true;
                    continue;
                }
                written.Sized(event.tick, kMetaEvent, event.metaType, data);
            } else if (event.status == midi::kSysExStart || event.status == midi::kSysExEnd) {
                written.Sized(event.tick, event.status, std::nullopt, data);
            } else {
                written.Event(event.tick, event.status, data);
            }
        }
        written.EndIfOpen();
        written.WriteTo(out);
    }
    for (int channel : ownTracks) {
        TrackOut written;
        if (const std::string name = TrackNameOf(channels[channel]); !name.empty())
            written.Name(name);
        written.SetUp(channel, channels[channel]);
        written.End(0);
        written.WriteTo(out);
    }
    return std::move(out.Bytes());
}

bool WriteSongWithSetUp(const std::string &path, const Song &song, const ChannelBank &channels) {
    return WriteFileSafely(path, SongWithSetUp(song, channels));
}

} // namespace song
