#include "files/SettingsFile.h"

#include "files/FileMessages.h"
#include "core/RegularFile.h"

#include <cstdint>
#include <span>

void WriteSettingsFile(std::ostream &out, const ChannelBank &channels) {
    out.write(kSettingsHeader.data(), kSettingsHeader.size());
    for (const TChannelData &record : channels) {
        const auto bytes = RecordToBytes(record);
        out.write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    }
}

SettingsReadResult ParseSettingsFile(std::string_view bytes) {
    SettingsReadResult result;
    const std::string_view header(kSettingsHeader.data(), kSettingsHeader.size());
    if (bytes.size() < kSettingsFileSize || bytes.substr(0, header.size()) != header) {
        result.status = SettingsReadStatus::NotSettingsFile;
        return result;
    }
    const auto *records = reinterpret_cast<const std::uint8_t *>(bytes.data() + header.size());
    for (std::size_t index = 0; index < result.channels.size(); ++index) {
        const std::span<const std::uint8_t, kRecordSize> record(records + index * kRecordSize,
                                                                kRecordSize);
        result.channels[index] = RecordFromBytes(record);
    }
    result.status = SettingsReadStatus::Ok;
    return result;
}

SettingsReadResult ReadSettingsFile(const std::string &path) {
    // Only the first 1167 bytes matter, however large the file is.
    const RegularFileRead file = ReadRegularFile(path, kSettingsFileSize);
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
    return kCannotLoadMessage;
}
