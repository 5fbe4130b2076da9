#pragma once
// The commands on the bank as a whole or on the current channel: New, back
// to the default, make the default, send again.

#include "gs/ChannelData.h"

class ChannelEditor;
class ChannelIniStore;
class ProgramGroup;
class SystemExclusiveSender;

class ChannelCommands {
  public:
    ChannelCommands(ChannelEditor &editor, const ChannelIniStore &inis, ProgramGroup &program,
                    SystemExclusiveSender &sysex)
        : editor_(editor), inis_(inis), program_(program), sysex_(sysex) {}

    // Resets the module and every channel to "default.ini", channel 1 named
    // "0A", shows channel 1 and sends every channel, so that the module plays
    // what the window shows.
    void New1Click();
    // The current channel back to "default.ini" (a part setting there at
    // channel 1's default gives the current channel its own).
    void K2Click();
    // Sends the current channel, or every channel, again.
    void KR2Click();
    void KA1Click();
    // The current channel becomes "default.ini".
    void KD1Click();

  private:
    ChannelEditor &editor_;
    const ChannelIniStore &inis_;
    ProgramGroup &program_;
    SystemExclusiveSender &sysex_;
};

// Channel 1 as start-up and New set it up: "default.ini", named "0A".
void LoadFirstChannel(TChannelData &record, const ChannelIniStore &inis);
// Channel 1's values, not its name, copied to every other channel; a part
// setting at channel 1's default takes each channel's own.
void CopyFirstChannelValues(ChannelBank &channels);
