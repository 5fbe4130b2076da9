#pragma once
// Mute and solo of the sixteen parts: a listening aid, so it is neither part
// of a channel's settings nor of the files or the undo history. A part is
// silent while it is muted, or while another part is soloed and it is not.
// The device holds a silent part's volume at 0 on the wire, so whatever is
// sent meanwhile (a volume typed, a record sent whole, the set-up after a
// reset) keeps it quiet; the stored volume changes as usual and reaches the
// module when the part is heard again.

#include "gs/ChannelData.h"

#include <array>
#include <functional>

class CMidiOutDevice;

class PartMutes {
  public:
    // `shown` gives the sixteen records as the window shows them, whose
    // volume a part gets back when it is heard again.
    PartMutes(CMidiOutDevice &device, std::function<ChannelBank()> shown)
        : device_(device), shown_(std::move(shown)) {}

    void SetMuted(int channel, bool muted);
    void SetSoloed(int channel, bool soloed);
    bool Muted(int channel) const { return muted_[Index(channel)]; }
    bool Soloed(int channel) const { return soloed_[Index(channel)]; }
    bool Silent(int channel) const;

    // Forgets every mute and solo without sending: for a command that sends
    // the whole set-up right after, which then carries the real volumes.
    void Forget();

    // A reset from the menu brings every part's volume back to the module's
    // default; a part the user silenced stays silent.
    void SilenceAgainAfterReset();

  private:
    static std::size_t Index(int channel) { return static_cast<std::size_t>(channel); }
    // Sends volume 0, or the shown volume, to each part whose silence changed.
    void Apply();

    CMidiOutDevice &device_;
    std::function<ChannelBank()> shown_;
    std::array<bool, kChannelCount> muted_{};
    std::array<bool, kChannelCount> soloed_{};
};
