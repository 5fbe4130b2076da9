// The channel INI files: whatever a file holds, saving a channel over it and
// loading it again gives back the fifteen values just written, and saving the
// same values once more changes no byte.

#include "files/ChannelIni.h"
#include "FuzzSupport.h"

#include <filesystem>

namespace {

// Values unlike the ones the file held, negative ones and extremes included,
// so that a key that is not replaced shows.
TChannelData DifferentValues(const TChannelData &loaded) {
    TChannelData record{};
    for (ValueField field : kValueFields)
        record.*field = ~(loaded.*field);
    return record;
}

bool SameValues(const TChannelData &a, const TChannelData &b) {
    for (ValueField field : kValueFields)
        if (a.*field != b.*field)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::filesystem::path file = fuzz::ScratchFolder() / "channel.ini";
    fuzz::WriteFile(file, fuzz::AsText(data, size));

    TChannelData loaded{};
    LoadChannelIni(file.string(), loaded, 0);
    const TChannelData written = DifferentValues(loaded);
    SaveChannelIni(file.string(), written, 0);
    TChannelData reloaded{};
    LoadChannelIni(file.string(), reloaded, 0);
    fuzz::Require(SameValues(reloaded, written), "the values saved over a file load back");

    const std::string once = fuzz::ReadFile(file);
    SaveChannelIni(file.string(), written, 0);
    fuzz::Require(fuzz::ReadFile(file) == once, "saving the same values again changes nothing");
    return 0;
}
