// The settings file reader: a file is taken only when it has the header and
// all sixteen records, and a taken file saves again as the same bytes.

#include "FuzzSupport.h"
#include "files/SettingsFile.h"

#include <algorithm>
#include <sstream>

namespace {
bool AllZero(const ChannelBank &channels) {
    return std::ranges::all_of(channels, [](const TChannelData &record) {
        const auto bytes = RecordToBytes(record);
        return std::ranges::all_of(bytes, [](std::uint8_t b) { return b == 0; });
    });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view bytes = fuzz::AsText(data, size);
    const SettingsReadResult read = ParseSettingsFile(bytes);

    const bool whole =
        bytes.size() >= kSettingsFileSize &&
        bytes.starts_with(std::string_view(kSettingsHeader.data(), kSettingsHeader.size()));
    fuzz::Require(read.status ==
                      (whole ? SettingsReadStatus::Ok : SettingsReadStatus::NotSettingsFile),
                  "a file is taken exactly when it has the header and sixteen records");
    if (read.status != SettingsReadStatus::Ok) {
        fuzz::Require(AllZero(read.channels), "a refused file gives no records");
        return 0;
    }
    std::ostringstream saved;
    WriteSettingsFile(saved, read.channels);
    fuzz::Require(saved.str() == bytes.substr(0, kSettingsFileSize),
                  "a taken file saves as its own first 1167 bytes");
    return 0;
}
