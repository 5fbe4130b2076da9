/*
 * Builds a format-1 Standard MIDI File one byte at a time. SmfBytes writes to the stream, with
 * numbers big-endian and chunks introduced by their type and length. ChannelSetUp collects one
 * channel's messages as whole byte vectors, and ChannelSetUpMessages fixes their order.
 * WriteChannelTrack first adds up the size of those messages so it can write the chunk length,
 * then writes each message after a zero delta. kSmfFileSize is worked out at compile time from the
 * part table, so it holds only while ChannelSetUpMessages sends exactly the counted events for a
 * channel whose part settings are at their defaults.
 */
#include "files/SmfWriter.h"

#include "gs/PartParameters.h"
#include "midi/MidiConstants.h"
#include "midi/SystemMessages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace {

using Byte = std::uint8_t;

constexpr std::array<Byte, 4> kHeaderChunkType{'M', 'T', 'h', 'd'};
constexpr std::array<Byte, 4> kTrackChunkType{'M', 'T', 'r', 'k'};
constexpr std::uint32_t kHeaderLength = 6;
constexpr std::uint16_t kFormat = 1;
// One conductor track, then one track per channel.
constexpr std::uint16_t kTrackCount = 1 + kChannelCount;
constexpr std::uint16_t kTicksPerQuarter = 48;
// Each chunk opens with a four-byte type and a four-byte length, eight bytes that its own length
// does not include.
constexpr std::uint32_t kChunkHeaderSize = kTrackChunkType.size() + sizeof(std::uint32_t);

// The end-of-track meta event: FF, type 2F and a zero length.
constexpr std::array<Byte, 3> kEndOfTrack{0xFF, 0x2F, 0x00};

// Every event carries a one-byte delta: all of them are at time 0 but the
// end of a channel track, and that delay is below 128 ticks too.
constexpr std::uint32_t kControllerEventSize = 1 + 3;
// A program change has a delta, a status and a single data byte, with no controller number.
constexpr std::uint32_t kProgramEventSize = 1 + 2;
constexpr std::uint32_t kEndEventSize = 1 + kEndOfTrack.size();
constexpr std::uint32_t kBankControllers = 2; // bank MSB and LSB
constexpr std::uint32_t kNrpnControllers = 3; // NRPN MSB, LSB and data entry

// Counting is constexpr so that kChannelTrackLength, and through it kSmfFileSize, is a
// compile-time constant.
constexpr std::uint32_t RowsOf(PartGroup group) {
    return static_cast<std::uint32_t>(
        std::ranges::count(kPartParameters, group, &PartParameter::group));
}
constexpr std::uint32_t RowsCarriedBy(Carrier carrier) {
    return static_cast<std::uint32_t>(
        std::ranges::count(kPartParameters, carrier, &PartParameter::carrier));
}

// The conductor track holds nothing but its end-of-track event.
constexpr std::uint32_t kConductorLength = kEndEventSize;
// What ChannelSetUpMessages gives for a channel whose part settings are at
// their defaults: the levels, the bank and program, the effects and the
// NRPNs, then the end of the track.
constexpr std::uint32_t kChannelTrackLength =
    kControllerEventSize *
        (RowsOf(PartGroup::Volume) + kBankControllers + RowsOf(PartGroup::Effect) +
         kNrpnControllers * RowsCarriedBy(Carrier::Nrpn)) +
    kProgramEventSize + kEndEventSize;

constexpr Byte kNoDelay = 0;
// The tracks end one quarter note after their set-up.
constexpr Byte kEndDelay = kTicksPerQuarter;
static_assert(kEndDelay < 0x80, "a delta of one byte holds seven bits");

class SmfBytes {
  public:
    explicit SmfBytes(std::ostream &out) : out_(out) {}

    void Put(std::initializer_list<Byte> bytes) {
        for (Byte b : bytes)
            out_.put(static_cast<char>(b));
    }
    template <std::size_t N> void Put(const std::array<Byte, N> &bytes) {
        out_.write(reinterpret_cast<const char *>(bytes.data()), N);
    }
    void Put(const std::string &bytes) { out_.write(bytes.data(), std::ssize(bytes)); }
    // High byte first: 48 ticks per quarter is written as 00 30.
    void Put16(std::uint16_t value) {
        Put({static_cast<Byte>(value >> 8), static_cast<Byte>(value)});
    }
    // Two big-endian halves, high half first: the header length 6 is written as 00 00 00 06.
    void Put32(std::uint32_t value) {
        Put16(static_cast<std::uint16_t>(value >> 16));
        Put16(static_cast<std::uint16_t>(value));
    }

    // `length` counts the bytes after the chunk header, so the caller must know the track's size
    // before writing any of it.
    void TrackHeader(std::uint32_t length) {
        Put(kTrackChunkType);
        Put32(length);
    }
    void EndOfTrack(Byte delay) {
        Put({delay});
        Put(kEndOfTrack);
    }

  private:
    std::ostream &out_;
};

class ChannelSetUp {
  public:
    explicit ChannelSetUp(int channel) : channel_(static_cast<Byte>(channel)) {}

    // The channel goes into the low bits of the status byte, and the data byte passes through
    // midi::DataByte.
    void Controller(int controller, int value) {
        messages_.push_back({static_cast<Byte>(midi::kControlChange | channel_),
                             static_cast<Byte>(controller),
                             static_cast<Byte>(midi::DataByte(value))});
    }
    void Program(int program) {
        messages_.push_back({static_cast<Byte>(midi::kProgramChange | channel_),
                             static_cast<Byte>(midi::DataByte(program))});
    }
    // Each parameter of the group is sent as a controller whose number is the parameter's number.
    void Levels(PartGroup group, const TChannelData &r) {
        for (const PartParameter *parameter : ParametersOf(group))
            Controller(parameter->number, r.*parameter->field);
    }
    // Three controllers, which is the count kNrpnControllers uses. NrpnDataByte turns the signed
    // offset into the data entry value.
    void Nrpn(int lsb, int offset) {
        Controller(midi::kCcNrpnMsb, kNrpnMsb);
        Controller(midi::kCcNrpnLsb, lsb);
        Controller(midi::kCcDataEntry, NrpnDataByte(offset));
    }
    // A part setting as the window sends it: a GS module reads the same
    // messages from the file.
    void PartSetting(const PartParameter &parameter, int value) {
        switch (parameter.carrier) {
        case Carrier::Rpn: {
            // Selects the RPN, sends its data (adding the LSB only when RpnData gives one of 0 or
            // more), and then selects the null RPN. The null RPN keeps a later data entry from
            // changing this setting.
            const RpnDataBytes data = RpnData(parameter, value);
            Controller(midi::kCcRpnMsb, 0);
            Controller(midi::kCcRpnLsb, parameter.number);
            Controller(midi::kCcDataEntry, data.msb);
            if (data.lsb >= 0)
                Controller(midi::kCcDataEntryLsb, data.lsb);
            Controller(midi::kCcRpnMsb, midi::kRpnNull);
            Controller(midi::kCcRpnLsb, midi::kRpnNull);
            break;
        }
        // The GS data-set message is stored whole; WriteChannelTrack adds the system exclusive
        // length byte when it writes it.
        case Carrier::GsSysEx: {
            const sysex::GsDataSetMessage message = sysex::GsDataSet(
                sysex::GsPartAddress(channel_, static_cast<Byte>(parameter.number)),
                static_cast<Byte>(GsPartData(parameter, value)));
            messages_.emplace_back(message.begin(), message.end());
            break;
        }
        case Carrier::Controller:
            Controller(parameter.number, value);
            break;
        // ChannelSetUpMessages already sends the NRPN rows for every channel, and sends the bank
        // select itself; nothing is added here for either carrier.
        case Carrier::Nrpn:
        case Carrier::Bank:
            break;
        }
    }
    // Moves the messages out, leaving this object's list moved-from, so it is called once per
    // track.
    std::vector<SetUpMessage> Take() { return std::move(messages_); }

  private:
    Byte channel_;
    std::vector<SetUpMessage> messages_;
};

// The header chunk: length 6, format 1, the track count and a division of 48 ticks per quarter
// note.
void WriteHeader(SmfBytes &bytes) {
    bytes.Put(kHeaderChunkType);
    bytes.Put32(kHeaderLength);
    bytes.Put16(kFormat);
    bytes.Put16(kTrackCount);
    bytes.Put16(kTicksPerQuarter);
}

void WriteConductorTrack(SmfBytes &bytes) {
    bytes.TrackHeader(kConductorLength);
    bytes.EndOfTrack(kNoDelay);
}

void WriteChannelTrack(SmfBytes &bytes, int channel, const TChannelData &r) {
    // A system exclusive event is F0, its length after F0, then the rest;
    // the part settings' messages are short enough for a one-byte length.
    const std::vector<SetUpMessage> messages = ChannelSetUpMessages(channel, r);
    // Worked size: an 11-byte GS message costs a delta, F0, a length byte of 10 and its other ten
    // bytes, 13 in all. That is 1 + 11 + 1 below.
    std::uint32_t length = kEndEventSize;
    for (const SetUpMessage &message : messages)
        length += 1 + static_cast<std::uint32_t>(message.size()) +
                  (message.front() == midi::kSysExStart ? 1 : 0);
    bytes.TrackHeader(length);
    for (const SetUpMessage &message : messages) {
        // No running status: every event repeats its status byte, which the size count above
        // relies on.
        bytes.Put({kNoDelay, message.front()});
        if (message.front() == midi::kSysExStart)
            bytes.Put({static_cast<Byte>(message.size() - 1)});
        for (std::size_t at = 1; at < message.size(); ++at)
            bytes.Put({message[at]});
    }
    // The track ends one quarter note (48 ticks) after the set-up, which still fits in a one-byte
    // delta.
    bytes.EndOfTrack(kEndDelay);
}

} // namespace

// The header chunk (8 + 6), the conductor chunk (8 + 4), and then each channel's chunk header plus
// its track at defaults.
const std::size_t kSmfFileSize = kChunkHeaderSize + kHeaderLength + kChunkHeaderSize +
                                 kConductorLength +
                                 kChannelCount * (kChunkHeaderSize + kChannelTrackLength);

void WriteSmf(std::ostream &out, const ChannelBank &channels) {
    SmfBytes bytes(out);
    WriteHeader(bytes);
    WriteConductorTrack(bytes);
    // Channels are written in index order as tracks 2 to 17, after the conductor.
    for (int channel = 0; channel < kChannelCount; ++channel)
        WriteChannelTrack(bytes, channel, channels[channel]);
}

// Only part settings away from their defaults are sent. Those for which ChoosesProgramKind is true
// go before the bank select and program change, and the rest go last. A channel at its defaults
// therefore gives exactly the events counted in kChannelTrackLength.
std::vector<SetUpMessage> ChannelSetUpMessages(int channel, const TChannelData &r) {
    ChannelSetUp track(channel);
    const std::vector<const PartParameter *> offDefault = PartSettingsOffDefault(r, channel);
    const auto partSettings = [&](bool beforeProgram) {
        for (const PartParameter *parameter : offDefault)
            if (ChoosesProgramKind(*parameter) == beforeProgram)
                track.PartSetting(*parameter, r.*parameter->field);
    };
    track.Levels(PartGroup::Volume, r);
    partSettings(true);
    // Bank MSB carries Variation and bank LSB carries Map, just before the program change.
    track.Controller(midi::kCcBankMsb, r.Variation);
    track.Controller(midi::kCcBankLsb, r.Map);
    track.Program(r.Program);
    track.Levels(PartGroup::Effect, r);
    for (const PartParameter *parameter : ParametersCarriedBy(Carrier::Nrpn))
        track.Nrpn(parameter->number, r.*parameter->field);
    partSettings(false);
    return track.Take();
}
