// The settings file reader: a file is taken only when it has the header and
// all sixteen records (and, where the full set-up's part settings follow,
// when they read whole), and a taken file saves again as the same bytes.

#include "FuzzSupport.h"
#include "files/SettingsFile.h"

#include <algorithm>
#include <sstream>

namespace {
// Turns each record into its bytes with RecordToBytes and checks that every byte is zero, so a
// refused file must hand back records untouched by whatever part of it was read.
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

    // A file counts as whole with at least kSettingsFileSize bytes and the header at the start;
    // bytes past that size do not matter by themselves.
    const bool whole =
        bytes.size() >= kSettingsFileSize &&
        bytes.starts_with(std::string_view(kSettingsHeader.data(), kSettingsHeader.size()));
    // When the part settings tag follows the records, the reader may still refuse the file if
    // those settings do not read whole, so the status is checked exactly only for other files.
    const bool extended =
        whole && bytes.substr(kSettingsFileSize).starts_with(kPartSettingsTag);
    if (!extended)
        fuzz::Require(read.status ==
                          (whole ? SettingsReadStatus::Ok : SettingsReadStatus::NotSettingsFile),
                      "a file is taken exactly when it has the header and sixteen records");
    if (read.status != SettingsReadStatus::Ok) {
        fuzz::Require(AllZero(read.channels), "a refused file gives no records");
        return 0;
    }
    // Only the first kSettingsFileSize bytes are compared, so bytes after them, part settings
    // included, are not part of what a plain save must give back.
    std::ostringstream saved;
    WriteSettingsFile(saved, read.channels);
    fuzz::Require(saved.str() == bytes.substr(0, kSettingsFileSize),
                  "a taken file saves as its own first 1167 bytes");
    // The full set-up is compared field by field over kAllValueFields, not byte by byte, after it
    // is read back through the same parser.
    std::ostringstream full;
    WriteFullSetUp(full, read.channels);
    const SettingsReadResult again = ParseSettingsFile(full.str());
    fuzz::Require(again.status == SettingsReadStatus::Ok &&
                      std::ranges::equal(again.channels, read.channels,
                                         [](const TChannelData &a, const TChannelData &b) {
                                             return std::ranges::all_of(kAllValueFields,
                                                 [&](ValueField f) { return a.*f == b.*f; });
                                         }),
                  "a full set-up reads back every number it was written with");
    return 0;
}
