/*
 * Makes default channel records from the part table, and copies a record's values between records.
 * Track names are kept as Shift-JIS bytes, cut only at whole characters. A record converts to and
 * from its fixed-size byte form, in which each value field sits at the same offset it has in
 * TChannelData.
 */
#include "gs/ChannelData.h"

#include "gs/PartParameters.h"

#include <algorithm>
#include <cstring>

// DefaultOn is given the channel, so a default may differ from one channel to another.
TChannelData DefaultChannelValues(int channel) {
    TChannelData record;
    for (const PartParameter &parameter : kPartParameters)
        record.*parameter.field = DefaultOn(parameter, channel);
    return record;
}

ChannelBank DefaultChannelBank() {
    ChannelBank channels;
    for (int index = 0; index < kChannelCount; ++index)
        channels[index] = DefaultChannelValues(index);
    return channels;
}

// Only the fields in kAllValueFields are copied; the track name in `to` is kept.
void CopyValues(const TChannelData &from, TChannelData &to) {
    for (ValueField field : kAllValueFields)
        to.*field = from.*field;
}

// The name ends at the first NUL or after kTrackNameSize bytes, so an unterminated name still
// stays inside the array.
std::string TrackNameOf(const TChannelData &record) {
    const char *begin = record.TrackName;
    const char *end = std::find(begin, begin + kTrackNameSize, '\0');
    return std::string(begin, end);
}

namespace {

bool IsShiftJisLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

} // namespace

// Advances by whole characters and stops before one that would pass maxBytes, so a two-byte
// character is never split. With maxBytes 3, "AB" followed by a two-byte character keeps "AB". The
// min covers a lead byte at the very end, which moves pos one past the size.
std::string_view CutShiftJis(std::string_view sjis, std::size_t maxBytes) {
    std::size_t pos = 0;
    while (pos < sjis.size()) {
        const std::size_t width = IsShiftJisLeadByte(static_cast<unsigned char>(sjis[pos])) ? 2 : 1;
        if (pos + width > maxBytes)
            break;
        pos += width;
    }
    return sjis.substr(0, std::min(pos, sjis.size()));
}

// At most kTrackNameSize - 1 bytes are kept, which leaves room for the terminating NUL.
void SetTrackName(TChannelData &record, std::string_view sjisName) {
    sjisName = sjisName.substr(0, sjisName.find('\0'));
    const std::string_view kept = CutShiftJis(sjisName, kTrackNameSize - 1);
    std::memcpy(record.TrackName, kept.data(), kept.size());
    record.TrackName[kept.size()] = '\0';
}

namespace {

void PutLittleEndian(std::uint8_t *out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::int32_t GetLittleEndian(const std::uint8_t *in) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

// Measured on a static zeroed record, this gives each field's byte offset within TChannelData,
// which is where its value is placed in the record's byte form.
std::size_t OffsetOf(ValueField field) {
    static const TChannelData probe{};
    return static_cast<std::size_t>(reinterpret_cast<const char *>(&(probe.*field)) -
                                    reinterpret_cast<const char *>(&probe));
}

} // namespace

// The name array is copied whole, bytes after its NUL included. Bytes that no field covers stay
// zero.
std::array<std::uint8_t, kRecordSize> RecordToBytes(const TChannelData &record) {
    std::array<std::uint8_t, kRecordSize> bytes{};
    std::memcpy(bytes.data(), record.TrackName, kTrackNameSize);
    for (ValueField field : kValueFields)
        PutLittleEndian(bytes.data() + OffsetOf(field), record.*field);
    return bytes;
}

// Starting from this channel's defaults keeps every field outside kValueFields at its default.
TChannelData RecordFromBytes(std::span<const std::uint8_t, kRecordSize> bytes, int channel) {
    TChannelData record = DefaultChannelValues(channel);
    std::memcpy(record.TrackName, bytes.data(), kTrackNameSize);
    for (ValueField field : kValueFields)
        record.*field = GetLittleEndian(bytes.data() + OffsetOf(field));
    return record;
}
