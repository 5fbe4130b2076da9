#pragma once
// The song as it plays under the editor's set-up: what a port sends and when.

#include "midi/Schedule.h"
#include "song/SmfReader.h"

#include <cstdint>
#include <vector>

namespace song {

// Every event that still matters while the editor's set-up wins: the song's
// bank selects, program changes, the part NRPNs (their selection and data
// entry), volume, expression, reverb and chorus are left out, and so are GS
// Reset and GM System On; notes, pitch bend, other controllers, RPNs and
// other system exclusive messages are kept at their tempo-map time. Meta
// events give the beat marks and the length and are not sent.
Schedule BuildSchedule(const Song &song);

// What to send before playing on from `nanoseconds` (not from the start), so
// that the song sounds as it would have had it played from the start: for
// each channel the last value of every controller that passed (RPN values
// with their selection, which is then put back to none), channel pressure
// and pitch bend, packed as MidiPort::SendShort takes them.
std::vector<std::uint32_t> ResumeMessages(const Schedule &schedule, std::int64_t nanoseconds);

} // namespace song
