#pragma once
// The sixteen channels as a Standard MIDI File of format 1: an empty
// conductor track and one set-up track per channel, its set-up at time 0.

#include "gs/ChannelData.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

// The size of every file whose part settings beyond the settings file are at
// their defaults: the part table sets how many events a channel track holds.
// A part setting off its default adds its messages at the end of its track.
extern const std::size_t kSmfFileSize;

// Every channel is written, named or not; names are not written. Values
// outside 0..127 (an NRPN offset outside -64..63, a program of -1) are held
// to the nearest end so that no data byte can turn into a status byte.
void WriteSmf(std::ostream &out, const ChannelBank &channels);

// One channel's set-up as the export writes it, in its order, each message
// whole (status byte first); the export puts them all at one time, with no
// pause between them. A song written with the editor's set-up takes them
// from here, so that both files set a part up alike.
using SetUpMessage = std::vector<std::uint8_t>;
std::vector<SetUpMessage> ChannelSetUpMessages(int channel, const TChannelData &record);
