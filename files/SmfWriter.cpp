#include "files/SmfWriter.h"

#include "gs/PartParameters.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>

namespace {

using Byte = std::uint8_t;

constexpr std::array<Byte, 4> kHeaderChunkType{'M', 'T', 'h', 'd'};
constexpr std::array<Byte, 4> kTrackChunkType{'M', 'T', 'r', 'k'};
constexpr std::uint32_t kHeaderLength = 6;
constexpr std::uint16_t kFormat = 1;
constexpr std::uint16_t kTrackCount = 1 + kChannelCount;
constexpr std::uint16_t kTicksPerQuarter = 48;

constexpr std::array<Byte, 3> kEndOfTrack{0xFF, 0x2F, 0x00};
constexpr std::uint32_t kConductorLength = 1 + kEndOfTrack.size();
// Four controllers, the program change, two controllers, eight NRPNs of three
// controllers each and the end of the track, each with its one-byte delta.
constexpr std::uint32_t kChannelTrackLength = 4 * 4 + 3 + 2 * 4 + 8 * 3 * 4 + 4;

constexpr Byte kControlChange = 0xB0;
constexpr Byte kProgramChange = 0xC0;
constexpr Byte kCcBankMsb = 0;
constexpr Byte kCcDataEntry = 6;
constexpr Byte kCcVolume = 7;
constexpr Byte kCcExpression = 11;
constexpr Byte kCcBankLsb = 32;
constexpr Byte kCcReverb = 91;
constexpr Byte kCcChorus = 93;
constexpr Byte kCcNrpnLsb = 98;
constexpr Byte kCcNrpnMsb = 99;
constexpr std::int64_t kDataMax = 127;

constexpr Byte kNoDelay = 0;
// The tracks end one quarter note after their set-up.
constexpr Byte kEndDelay = kTicksPerQuarter;

Byte DataByte(std::int64_t value) {
    return static_cast<Byte>(std::clamp<std::int64_t>(value, 0, kDataMax));
}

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
    void Put16(std::uint16_t value) {
        Put({static_cast<Byte>(value >> 8), static_cast<Byte>(value)});
    }
    void Put32(std::uint32_t value) {
        Put16(static_cast<std::uint16_t>(value >> 16));
        Put16(static_cast<std::uint16_t>(value));
    }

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

class ChannelTrack {
  public:
    ChannelTrack(SmfBytes &bytes, int channel)
        : bytes_(bytes), channel_(static_cast<Byte>(channel)) {}

    void Controller(Byte controller, std::int64_t value) {
        bytes_.Put(
            {kNoDelay, static_cast<Byte>(kControlChange | channel_), controller, DataByte(value)});
    }
    void Program(std::int64_t program) {
        bytes_.Put({kNoDelay, static_cast<Byte>(kProgramChange | channel_), DataByte(program)});
    }
    void Nrpn(int lsb, std::int64_t offset) {
        Controller(kCcNrpnMsb, kNrpnMsb);
        Controller(kCcNrpnLsb, lsb);
        Controller(kCcDataEntry, offset + kNrpnOffset);
    }

  private:
    SmfBytes &bytes_;
    Byte channel_;
};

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
    bytes.TrackHeader(kChannelTrackLength);
    ChannelTrack track(bytes, channel);
    track.Controller(kCcVolume, r.Volume);
    track.Controller(kCcExpression, r.Expression);
    track.Controller(kCcBankMsb, r.Variation);
    track.Controller(kCcBankLsb, r.Map);
    track.Program(r.Program);
    track.Controller(kCcReverb, r.Reverb);
    track.Controller(kCcChorus, r.Chorus);
    for (const PartParameter *parameter : ParametersCarriedBy(Carrier::Nrpn))
        track.Nrpn(parameter->number, r.*parameter->field);
    bytes.EndOfTrack(kEndDelay);
}

} // namespace

void WriteSmf(std::ostream &out, const ChannelBank &channels) {
    SmfBytes bytes(out);
    WriteHeader(bytes);
    WriteConductorTrack(bytes);
    for (int channel = 0; channel < kChannelCount; ++channel)
        WriteChannelTrack(bytes, channel, channels[channel]);
}
