#include "song/SongWriter.h"

#include "files/SafeFileWriter.h"
#include "gs/PartParameters.h"
#include "midi/MidiConstants.h"
#include "midi/SystemMessages.h"
#include "song/SetUpPlacement.h"
#include "song/SongEvents.h"
#include "song/SongMessages.h"
#include "song/SongSetUp.h"

#include <algorithm>
#include <limits>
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

// A track as it will be written: the events to write, each with its tick,
// and the set-up messages that go between them.
class TrackOut {
  public:
    explicit TrackOut(std::vector<const PlacedMessage *> setUp) : setUp_(std::move(setUp)) {}

    void Message(std::uint32_t tick, std::span<const Byte> message) {
        if (message.front() == midi::kSysExStart)
            Sized(tick, message.front(), std::nullopt, message.subspan(1));
        else
            Event(tick, message.front(), message.subspan(1));
    }
    void Name(std::string_view name) {
        Sized(0, kMetaEvent, kMetaTrackName,
              {reinterpret_cast<const Byte *>(name.data()), name.size()});
    }
    // A set-up message at the tick of a song event comes after it: the song's
    // own messages of that tick stay together.
    void SongEvent(std::uint32_t tick, const SmfTrack &track, const SmfEvent &event) {
        const auto data = track.DataOf(event);
        if (event.status == kMetaEvent && event.metaType == kMetaEndOfTrack) {
            SetUpBefore(std::numeric_limits<std::uint32_t>::max());
            Sized(std::max(tick, last_), kMetaEvent, event.metaType, data);
            return;
        }
        SetUpBefore(tick);
        if (event.status == kMetaEvent)
            Sized(tick, kMetaEvent, event.metaType, data);
        else if (event.status == midi::kSysExStart || event.status == midi::kSysExEnd)
            Sized(tick, event.status, std::nullopt, data);
        else
            Event(tick, event.status, data);
    }
    // The rest of the set-up, and an End of Track after the last event if
    // the song's track had none (an empty chunk, a writer that left it out):
    // every track written ends as a Standard MIDI File's must.
    void Finish() {
        SetUpBefore(std::numeric_limits<std::uint32_t>::max());
        if (!ended_) {
            constexpr Byte kEmpty[1]{};
            Sized(last_, kMetaEvent, kMetaEndOfTrack, std::span(kEmpty, 0));
        }
    }
    void WriteTo(Out &out) {
        out.Put(std::span<const Byte>(reinterpret_cast<const Byte *>("MTrk"), 4));
        out.Put32(static_cast<std::uint32_t>(body_.Bytes().size()));
        out.Bytes() += body_.Bytes();
    }

  private:
    void SetUpBefore(std::uint32_t tick) {
        for (; next_ < setUp_.size() && setUp_[next_]->tick < tick; ++next_)
            Message(setUp_[next_]->tick, setUp_[next_]->bytes);
    }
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
    void Delta(std::uint32_t tick) {
        body_.Number(tick - last_);
        last_ = tick;
        ended_ = false;
    }

    Out body_;
    std::vector<const PlacedMessage *> setUp_; // by tick
    std::size_t next_ = 0;
    std::uint32_t last_ = 0;
    bool ended_ = false; // the last event written is the End of Track
};

FirstNoteTicks FirstNoteTicksOf(const std::vector<EventRef> &merged, const FirstNotes &firstNotes) {
    FirstNoteTicks ticks;
    for (int channel = 0; channel < kChannelCount; ++channel)
        if (firstNotes[channel] < merged.size())
            ticks[channel] = merged[firstNotes[channel]].tick;
    return ticks;
}

// The name a channel's own track gets in place of its first one, or nothing
// when the track's name already reads as the editor's: a name longer than
// the editor keeps stays whole.
std::optional<std::string> NewTrackName(const SmfTrack &track, const TChannelData &record) {
    const std::string wanted = TrackNameOf(record);
    const auto name = std::ranges::find_if(track.events, [](const SmfEvent &event) {
        return event.status == kMetaEvent && event.metaType == kMetaTrackName;
    });
    if (name == track.events.end())
        return wanted.empty() ? std::nullopt : std::optional(wanted);
    const auto data = track.DataOf(*name);
    TChannelData asRead{};
    SetTrackName(asRead, {reinterpret_cast<const char *>(data.data()), data.size()});
    return TrackNameOf(asRead) == wanted ? std::nullopt : std::optional(wanted);
}

// The song's own events of a track, but for the set-up they give way to. A
// lead-in shifts them all but what describes the song at its start.
void CopySongEvents(TrackOut &written, const SmfTrack &track, const std::vector<bool> &removed,
                    std::uint32_t leadInTicks, const std::optional<std::string> &newName) {
    if (newName && !newName->empty())
        written.Name(*newName);
    bool nameToDrop = newName.has_value();
    const auto copy = [&](bool atStart) {
        for (std::size_t i = 0; i < track.events.size(); ++i) {
            const SmfEvent &event = track.events[i];
            const bool stays = leadInTicks > 0 && StaysAtStart(event);
            if (removed[i] || stays != atStart)
                continue;
            if (nameToDrop && event.status == kMetaEvent && event.metaType == kMetaTrackName) {
                nameToDrop = false;
                continue;
            }
            written.SongEvent(stays ? 0 : event.tick + leadInTicks, track, event);
        }
    };
    copy(true);
    copy(false);
}

std::string LeadInNote(int bars) {
    std::string note(kLeadInMessage);
    note.replace(note.find("%d"), 2, std::to_string(bars));
    return note;
}

} // namespace

WrittenSong SongWithSetUp(const Song &song, const ChannelBank &channels) {
    const std::vector<EventRef> merged = MergedEvents(song);
    const FirstNotes firstNotes = ReadSetUp(song).firstNotes;
    const auto removed = ReplacedSetUpEvents(song, merged, firstNotes, EditorSetUp::UntilFirstNote);
    const SetUpPlacement placement =
        PlaceSetUp(song, channels, FirstNoteTicksOf(merged, firstNotes));
    const auto channelTracks = ChannelTracks(song, removed);

    // Each channel's set-up goes into its own track, or a track added for
    // it; a format 0 song's single track carries them all.
    std::array<std::size_t, kChannelCount> destination{};
    std::vector<int> added;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (channelTracks[channel] >= 0) {
            destination[channel] = static_cast<std::size_t>(channelTracks[channel]);
        } else if (song.format == 1) {
            destination[channel] = song.tracks.size() + added.size();
            added.push_back(channel);
        }
    }
    std::vector<std::vector<const PlacedMessage *>> setUpOf(song.tracks.size() + added.size());
    for (const PlacedMessage &message : placement.messages)
        setUpOf[destination[message.channel]].push_back(&message);

    Out out;
    out.Put(std::span<const Byte>(reinterpret_cast<const Byte *>("MThd"), 4));
    out.Put32(kHeaderLength);
    out.Put16(static_cast<std::uint32_t>(song.format));
    out.Put16(static_cast<std::uint32_t>(setUpOf.size()));
    out.Put16(song.division);

    for (std::size_t t = 0; t < song.tracks.size(); ++t) {
        TrackOut written(std::move(setUpOf[t]));
        if (t == 0)
            written.Message(0, sysex::kGsReset);
        const auto named = std::ranges::find(channelTracks, static_cast<int>(t));
        const std::optional<std::string> newName =
            named == channelTracks.end()
                ? std::nullopt
                : NewTrackName(song.tracks[t], channels[named - channelTracks.begin()]);
        CopySongEvents(written, song.tracks[t], removed[t], placement.leadInTicks, newName);
        written.Finish();
        written.WriteTo(out);
    }
    for (std::size_t i = 0; i < added.size(); ++i) {
        TrackOut written(std::move(setUpOf[song.tracks.size() + i]));
        if (const std::string name = TrackNameOf(channels[added[i]]); !name.empty())
            written.Name(name);
        written.Finish();
        written.WriteTo(out);
    }
    return {std::move(out.Bytes()),
            placement.leadInBars > 0 ? LeadInNote(placement.leadInBars) : ""};
}

std::optional<std::string> WriteSongWithSetUp(const std::string &path, const Song &song,
                                              const ChannelBank &channels) {
    WrittenSong written = SongWithSetUp(song, channels);
    if (!WriteFileSafely(path, written.bytes))
        return std::nullopt;
    return std::move(written.notes);
}

} // namespace song
