#pragma once
// The sixteen channels as MML2MID source text: one set-up line per named
// channel, then its vibrato, filter and envelope offsets as NRPN commands.

#include "ChannelData.h"

#include <ostream>

// Only channels with a track name are written. Names go out as their stored
// Shift-JIS bytes, never beyond the 12-byte field; lines end in a bare LF.
void WriteMml(std::ostream &out, const ChannelBank &channels);
