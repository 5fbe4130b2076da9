/*
 * Replays recorded MIDI traffic into a table of part values, one slot per row of kPartParameters
 * for each channel, so that two runs can be compared value by value. Play walks the events and
 * sends short messages through PlayShort to Controller, RpnEntry and ProgramChange, and long ones
 * through PlayLong to GsReset or to a part's data set. Each Part also holds the NRPN, RPN and bank
 * numbers chosen by earlier controllers, which later data entry and program changes read. Values
 * are kept in their wire form through WireValue, so a reset's defaults compare equal to what the
 * messages themselves would leave.
 */
#include "tests/support/ModuleModel.h"

#include "gs/ChannelTransmit.h"
#include "midi/MidiOutDevice.h"
#include "midi/SystemMessages.h"

#include <algorithm>
#include <cstddef>

namespace {
// Searches the part table in order; a field that is not in it yields kPartParameters.size(), one
// past the last row.
constexpr std::size_t RowIndex(ValueField field) {
    for (std::size_t row = 0; row < kPartParameters.size(); ++row)
        if (kPartParameters[row].field == field)
            return row;
    return kPartParameters.size();
}
constexpr std::size_t kMapRow = RowIndex(&TChannelData::Map);
constexpr std::size_t kVariationRow = RowIndex(&TChannelData::Variation);
constexpr std::size_t kProgramRow = RowIndex(&TChannelData::Program);

// An RPN's data entry as one number, MSB * 128 + LSB.
int RpnValue(const PartParameter &parameter, int value) {
    const RpnDataBytes data = RpnData(parameter, value);
    // A negative LSB is taken as 0; e.g. msb 2 and lsb 5 give 2 << 7 | 5 = 261.
    return data.msb << 7 | std::max(data.lsb, 0);
}

// Turns a table value into the number a Part stores for it, the same form that Controller,
// RpnEntry and PlayLong write; controller and bank rows keep the value unchanged.
int WireValue(const PartParameter &parameter, int value) {
    switch (parameter.carrier) {
    case Carrier::Nrpn:
        return NrpnDataByte(value);
    case Carrier::Rpn:
        return RpnValue(parameter, value);
    case Carrier::GsSysEx:
        return GsPartData(parameter, value);
    case Carrier::Controller:
    case Carrier::Bank:
        break;
    }
    return value;
}

template <std::size_t N>
bool Is(std::span<const std::uint8_t> message, const std::array<std::uint8_t, N> &expected) {
    return std::ranges::equal(message, expected);
}
} // namespace

ModuleModel::ModuleModel() {
    Forget();
}

// Part{} zero-fills values and resets the held NRPN, RPN and bank numbers, so the second loop is
// what marks every value kUnknown.
void ModuleModel::Forget() {
    for (Part &part : parts_)
        part = Part{};
    for (Part &part : parts_)
        part.values.fill(kUnknown);
}

// Unlike Forget, gives each row its default for that channel in wire form, and sets bank numbers
// to 0 so a program change right after a reset latches bank 0; the NRPN and RPN selections stay
// kUnknown from Part{}.
void ModuleModel::GsReset() {
    for (int channel = 0; channel < kChannelCount; ++channel) {
        Part &part = parts_[channel];
        part = Part{};
        for (std::size_t row = 0; row < kPartParameters.size(); ++row) {
            const PartParameter &parameter = kPartParameters[row];
            part.values[row] = WireValue(parameter, DefaultOn(parameter, channel));
        }
        part.bankMsb = 0;
        part.bankLsb = 0;
    }
}

// The events' device ids are not read, so traffic of every port lands in the same sixteen parts;
// Close, Reset, Play and Stop leave the model as it is.
void ModuleModel::Play(const std::vector<RecordedEvent> &events) {
    for (const RecordedEvent &event : events) {
        switch (event.kind) {
        case RecordedEvent::Kind::Open:
            Forget();
            break;
        case RecordedEvent::Kind::Short:
            PlayShort(event.bytes);
            break;
        case RecordedEvent::Kind::Long:
            PlayLong(event.bytes);
            break;
        case RecordedEvent::Kind::Close:
        case RecordedEvent::Kind::Reset:
        case RecordedEvent::Kind::Play:
        case RecordedEvent::Kind::Stop:
            break;
        }
    }
}

void ModuleModel::PlayShort(std::span<const std::uint8_t> message) {
    if (message.empty())
        return;
    // The low bits of the status byte pick the part; other kinds, and control or program changes
    // of the wrong length, change nothing.
    Part &part = parts_[message[0] & midi::kChannelMask];
    const int kind = message[0] & midi::kKindMask;
    if (kind == midi::kControlChange && message.size() == 3)
        Controller(part, message[1], message[2]);
    else if (kind == midi::kProgramChange && message.size() == 2)
        ProgramChange(part, message[1]);
}

void ModuleModel::PlayLong(std::span<const std::uint8_t> message) {
    // A GS module treats GM System On as a reset of its parts as well.
    if (Is(message, sysex::kGsReset) || Is(message, sysex::kGmSystemOn)) {
        GsReset();
        return;
    }
    // A part's data set; a module ignores one whose checksum is wrong.
    if (message.size() != sysex::GsDataSetMessage{}.size() || message[0] != midi::kSysExStart ||
        message[1] != sysex::kRoland || message[2] != sysex::kGsDeviceId ||
        message[3] != sysex::kGsModel || message[4] != sysex::kDataSet || message[5] != 0x40 ||
        message[10] != midi::kSysExEnd)
        return;
    // The data set is eleven bytes: address in bytes 5 to 7, with byte 5 already checked to be
    // 0x40, data in 8, checksum in 9; a negative channel means byte 6 names no part block.
    const sysex::GsAddress address{message[5], message[6], message[7]};
    const int channel = sysex::ChannelOfGsPartBlock(message[6]);
    if (channel < 0 || message[9] != sysex::RolandChecksum(address, message[8]))
        return;
    // Every GS row whose number is the address's last byte takes the data byte, so a data set for
    // an address not in the table changes nothing.
    for (std::size_t row = 0; row < kPartParameters.size(); ++row)
        if (kPartParameters[row].carrier == Carrier::GsSysEx &&
            kPartParameters[row].number == message[7])
            parts_[channel].values[row] = message[8];
}

// Choosing an NRPN clears the RPN choice and the other way round, so data entry reaches only the
// one chosen last.
void ModuleModel::Controller(Part &part, int number, int value) {
    switch (number) {
    case midi::kCcNrpnMsb:
        part.nrpnMsb = value;
        part.rpnMsb = part.rpnLsb = kUnknown;
        return;
    case midi::kCcNrpnLsb:
        part.nrpnLsb = value;
        part.rpnMsb = part.rpnLsb = kUnknown;
        return;
    case midi::kCcRpnMsb:
        part.rpnMsb = value;
        part.nrpnMsb = part.nrpnLsb = kUnknown;
        return;
    case midi::kCcRpnLsb:
        part.rpnLsb = value;
        part.nrpnMsb = part.nrpnLsb = kUnknown;
        return;
    case midi::kCcDataEntryLsb:
        RpnEntry(part, number, value);
        return;
    case midi::kCcBankMsb:
        part.bankMsb = value;
        return;
    case midi::kCcBankLsb:
        part.bankLsb = value;
        return;
    case midi::kCcResetAllControllers:
        // Only Expression is restored; every other row keeps its value.
        part.values[RowIndex(&TChannelData::Expression)] = kLevelMax;
        part.nrpnMsb = part.nrpnLsb = kUnknown;
        part.rpnMsb = part.rpnLsb = kUnknown;
        return;
    default:
        break;
    }
    // Data entry MSB reaches an RPN through RpnEntry and then, in the loop below, any NRPN row;
    // data entry LSB goes only to RPNs.
    if (number == midi::kCcDataEntry)
        RpnEntry(part, number, value);
    for (std::size_t row = 0; row < kPartParameters.size(); ++row) {
        const PartParameter &parameter = kPartParameters[row];
        // An NRPN row takes the data byte as it is only when the held MSB is kNrpnMsb and the held
        // LSB is the row's number; a controller row takes any controller of its number.
        const bool nrpnEntry = number == midi::kCcDataEntry && parameter.carrier == Carrier::Nrpn &&
                               part.nrpnMsb == kNrpnMsb && part.nrpnLsb == parameter.number;
        const bool level = parameter.carrier == Carrier::Controller && parameter.number == number;
        if (nrpnEntry || level)
            part.values[row] = value;
    }
}

// Writes to the RPN row whose number is the chosen LSB under MSB 0. MSB replaces bits 7 and up and
// keeps the low seven; LSB replaces the low seven. E.g. held 261, MSB 3 gives 3 << 7 | 5 = 389,
// then LSB 9 gives 384 | 9 = 393. An unknown held value starts from 0.
void ModuleModel::RpnEntry(Part &part, int number, int value) {
    for (std::size_t row = 0; row < kPartParameters.size(); ++row) {
        const PartParameter &parameter = kPartParameters[row];
        if (parameter.carrier != Carrier::Rpn || part.rpnMsb != 0 ||
            part.rpnLsb != parameter.number)
            continue;
        const int held = std::max(part.values[row], 0);
        part.values[row] = number == midi::kCcDataEntry ? value << 7 | (held & 0x7F)
                                                        : (held & ~0x7F) | value;
    }
}

// Latches the held bank MSB as Variation and LSB as Map along with the program; after Forget with
// no bank sent, both latch kUnknown.
void ModuleModel::ProgramChange(Part &part, int program) {
    part.values[kVariationRow] = part.bankMsb;
    part.values[kMapRow] = part.bankLsb;
    part.values[kProgramRow] = program;
}

// The row is found by its field, so any PartParameter with that field names the same slot.
int ModuleModel::Value(int channel, const PartParameter &row) const {
    return parts_[channel].values[RowIndex(row.field)];
}

// Channels print one-based; e.g. index 0 holding 64 where the other holds kUnknown prints "channel
// 1 <iniKey>: 64 vs -1".
std::string ModuleModel::Difference(const ModuleModel &other) const {
    std::string text;
    for (int channel = 0; channel < kChannelCount; ++channel)
        for (std::size_t row = 0; row < kPartParameters.size(); ++row) {
            const int mine = parts_[channel].values[row];
            const int theirs = other.parts_[channel].values[row];
            if (mine != theirs)
                text += "channel " + std::to_string(channel + 1) + " " +
                        kPartParameters[row].iniKey + ": " + std::to_string(mine) + " vs " +
                        std::to_string(theirs) + "\n";
        }
    return text;
}

// A real CMidiOutDevice sends a GS Reset and then each channel onto a recording platform, and the
// recording is played back; the reset overwrites every value and bank, so the result rests on the
// reset and the channel sends alone.
ModuleModel ModuleAfterSetUp(const ChannelBank &channels) {
    RecordingMidiPlatform platform;
    CMidiOutDevice device(platform);
    device.Open(kDefaultDevice);
    device.LongMsg(sysex::kGsReset.data(), static_cast<int>(sysex::kGsReset.size()));
    for (int channel = 0; channel < kChannelCount; ++channel)
        TransmitChannel(device, channel, channels[channel]);
    ModuleModel module;
    module.Play(platform.Events());
    return module;
}
