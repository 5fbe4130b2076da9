#pragma once
// The sixteen channels as MML2MID source text: one set-up line per named
// channel, then its vibrato, filter and envelope offsets as NRPN commands.

#include "gs/ChannelData.h"

#include <ostream>
#include <string>
#include <vector>

// Only channels with a track name are written. Names go out as their stored
// Shift-JIS bytes, never beyond the 12-byte field; lines end in a bare LF.
void WriteMml(std::ostream &out, const ChannelBank &channels);

// MML2MID reads the start of every line as the names of the tracks that the
// line belongs to. One name is an upper-case letter A..Z, optionally after a
// digit: "A" and "0A" are the same track, "1A".."9A" are sub-tracks of A that
// the compiler rejects unless a line of A comes first. Anything else is an
// error (lower case, Japanese), another kind of line or several tracks at once
// ("AB" is A and B, "?" is A to Z, "A B" is A with a command B). The file is
// written all the same; these are the channels to tell the user about, by
// their numbers 1..16.
struct MmlTrackNameProblems {
    std::vector<int> unreadable;
    std::vector<std::vector<int>> shared; // channels whose lines go to one track
    bool Any() const { return !unreadable.empty() || !shared.empty(); }
};
MmlTrackNameProblems FindMmlTrackNameProblems(const ChannelBank &channels);

// One line per problem, without a final line end; empty when there is none.
std::string MmlTrackNameWarning(const MmlTrackNameProblems &problems);
