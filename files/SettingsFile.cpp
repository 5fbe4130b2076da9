/*
 * Writes and reads the settings file and the full set-up. WriteSettingsFile puts the header and
 * then each record as RecordToBytes lays it out. WriteFullSetUp appends the part-settings tag, a
 * one-byte entry count and, for each part parameter, its key and one value per channel.
 * ParseSettingsFile checks the size and header, decodes the records, and reads that extension only
 * when the bytes after the records begin with the tag. ReadSettingsFile reads from disk with a
 * size limit before parsing, and LoadSettingsInto replaces the caller's channels only on Ok.
 */
#include "files/SettingsFile.h"

#include "files/FileMessages.h"
#include "core/RegularFile.h"
#include "gs/PartParameters.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {
// Far more than the part settings will ever take.
constexpr std::size_t kFullSetUpReadLimit = kSettingsFileSize + 64 * 1024;
} // namespace

// The header comes first because ParseSettingsFile refuses any file whose first bytes differ.
// Records follow in channel order, so a record's position in the file gives its channel.
void WriteSettingsFile(std::ostream &out, const ChannelBank &channels) {
    out.write(kSettingsHeader.data(), kSettingsHeader.size());
    for (const TChannelData &record : channels) {
        const auto bytes = RecordToBytes(record);
        out.write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    }
}

namespace {
// Bytes per stored value; ReadPartSettings uses it to check that a whole row of values follows a
// key before reading any of them.
constexpr std::size_t kValueBytes = 4;

// Little-endian, lowest byte first: 300 (0x12C) is written as 2C 01 00 00, and -1 as FF FF FF FF.
void PutValue(std::ostream &out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.put(static_cast<char>(bits >> (8 * i)));
}

// The caller must leave at least four bytes in `bytes`. The cast to unsigned char keeps a byte
// above 0x7F from sign-extending into the higher bits.
std::int32_t GetValue(std::string_view bytes) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < kValueBytes; ++i)
        bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

// Reads the part settings after the records into `channels`; false when the
// extension is cut short or broken.
bool ReadPartSettings(std::string_view rest, ChannelBank &channels) {
    // The caller has already checked that `rest` starts with the tag; the byte after it holds the
    // number of entries, 0 to 255.
    rest.remove_prefix(kPartSettingsTag.size());
    if (rest.empty())
        return false;
    const int entries = static_cast<unsigned char>(rest.front());
    rest.remove_prefix(1);
    for (int entry = 0; entry < entries; ++entry) {
        // An entry is a key up to its NUL and then kChannelCount values of four bytes each. With
        // no NUL, or too few bytes after it, the extension is cut short. Because end is below
        // rest.size(), the subtraction cannot wrap.
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos || rest.size() - end - 1 < kChannelCount * kValueBytes)
            return false;
        const std::string_view key = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        // A key that matches no part parameter leaves row null; its values are still skipped, so
        // the next entry stays aligned.
        const PartParameter *row = nullptr;
        for (const PartParameter *candidate : ParametersOf(PartGroup::Part))
            if (key == candidate->iniKey)
                row = candidate;
        for (TChannelData &record : channels) {
            if (row)
                record.*row->field = GetValue(rest);
            rest.remove_prefix(kValueBytes);
        }
    }
    // Bytes after the last entry are not looked at.
    return true;
}
} // namespace

void WriteFullSetUp(std::ostream &out, const ChannelBank &channels) {
    WriteSettingsFile(out, channels);
    // The entry count is written as one byte, matching the single byte that ReadPartSettings
    // reads.
    const std::vector<const PartParameter *> rows = ParametersOf(PartGroup::Part);
    out.write(kPartSettingsTag.data(), std::ssize(kPartSettingsTag));
    out.put(static_cast<char>(rows.size()));
    for (const PartParameter *row : rows) {
        // The +1 writes the key's terminating NUL, which ReadPartSettings looks for to find where
        // the key ends.
        out.write(row->iniKey, static_cast<std::streamsize>(std::char_traits<char>::length(row->iniKey) + 1));
        for (const TChannelData &record : channels)
            PutValue(out, record.*row->field);
    }
}

SettingsReadResult ParseSettingsFile(std::string_view bytes) {
    SettingsReadResult result;
    const std::string_view header(kSettingsHeader.data(), kSettingsHeader.size());
    // A file shorter than the header plus every record, or with a different header, is refused
    // before any record is decoded.
    if (bytes.size() < kSettingsFileSize || bytes.substr(0, header.size()) != header) {
        result.status = SettingsReadStatus::NotSettingsFile;
        return result;
    }
    const auto *records = reinterpret_cast<const std::uint8_t *>(bytes.data() + header.size());
    for (std::size_t index = 0; index < result.channels.size(); ++index) {
        const std::span<const std::uint8_t, kRecordSize> record(records + index * kRecordSize,
                                                                kRecordSize);
        // RecordFromBytes starts from this channel's defaults, so fields the record does not hold,
        // such as the part settings, keep their per-channel defaults.
        result.channels[index] = RecordFromBytes(record, static_cast<int>(index));
    }
    const std::string_view rest = bytes.substr(kSettingsFileSize);
    // Without the tag, the file is a plain settings file and those defaults stand.
    if (rest.starts_with(kPartSettingsTag) && !ReadPartSettings(rest, result.channels)) {
        // Clearing the whole result drops the records already decoded, so nothing half-read
        // reaches the caller.
        result = {};
        result.status = SettingsReadStatus::NotSettingsFile;
        return result;
    }
    result.status = SettingsReadStatus::Ok;
    return result;
}

SettingsReadResult ReadSettingsFile(const std::string &path) {
    // Only the first 1167 bytes and the part settings matter, however large
    // the file is.
    const RegularFileRead file = ReadRegularFile(path, kFullSetUpReadLimit);
    // The default result carries CannotLoad and zeroed channels.
    if (file.status != RegularFileRead::Status::Ok)
        return {};
    return ParseSettingsFile(file.bytes);
}

SettingsReadStatus LoadSettingsInto(const std::string &path, ChannelBank &channels) {
    const SettingsReadResult result = ReadSettingsFile(path);
    if (result.status == SettingsReadStatus::Ok)
        channels = result.channels;
    return result.status;
}

std::string_view MessageFor(SettingsReadStatus status) {
    switch (status) {
    case SettingsReadStatus::Ok:
        return {};
    case SettingsReadStatus::CannotLoad:
        return kCannotLoadMessage;
    case SettingsReadStatus::NotSettingsFile:
        return kNotSettingsFileMessage;
    }
    // Reached only by a value outside the three listed statuses.
    return kCannotLoadMessage;
}
