/*
 * Holds the per-channel mute and solo flags and applies each change at once. Apply compares each
 * part's wanted silence with the device's own silenced flag, so only parts whose state flips get a
 * volume message.
 */
#include "ui/form/PartMutes.h"

#include "midi/MidiOutDevice.h"

#include <algorithm>

void PartMutes::SetMuted(int channel, bool muted) {
    muted_[Index(channel)] = muted;
    Apply();
}

void PartMutes::SetSoloed(int channel, bool soloed) {
    soloed_[Index(channel)] = soloed;
    Apply();
}

bool PartMutes::Silent(int channel) const {
    // For example, with only part 3 soloed, part 3 is heard unless it is muted, and every other
    // part is silent.
    const bool anySolo = std::ranges::any_of(soloed_, [](bool soloed) { return soloed; });
    return muted_[Index(channel)] || (anySolo && !soloed_[Index(channel)]);
}

void PartMutes::Forget() {
    muted_ = {};
    soloed_ = {};
    // Only the device flags are cleared; the module keeps volume 0 until the caller's full set-up
    // arrives.
    for (int channel = 0; channel < kChannelCount; ++channel)
        device_.SilenceVolume(channel, false);
}

void PartMutes::SilenceAgainAfterReset() {
    // The device flag outlived the reset that raised the module's volume, so each part it still
    // marks gets 0 again.
    for (int channel = 0; channel < kChannelCount; ++channel)
        if (device_.VolumeSilenced(channel))
            device_.SetVolume(channel, 0);
}

void PartMutes::Apply() {
    const ChannelBank shown = shown_();
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const bool silent = Silent(channel);
        if (silent == device_.VolumeSilenced(channel))
            continue;
        device_.SilenceVolume(channel, silent);
        device_.SetVolume(channel, silent ? 0 : shown[Index(channel)].Volume);
    }
}
