#include "SettingsFile.h"

#include "FileMessages.h"

#include <cstdint>
#include <fstream>
#include <span>
#include <sys/stat.h>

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
    // A folder opens as a stream on Linux but is no file to load.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return {};
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return {};
    // Only the first 1167 bytes matter, however large the file is.
    std::string bytes(kSettingsFileSize, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad())
        return {};
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return ParseSettingsFile(bytes);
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
