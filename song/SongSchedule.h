#pragma once
// The song as it plays under the editor's set-up: what a port sends and when.

#include "midi/Schedule.h"
#include "song/SmfReader.h"
#include "song/SongSetUp.h"

#include <cstdint>
#include <vector>

namespace song {


// The song's messages at their tempo-map time, less those that the editor's
// set-up replaces (see EditorSetUp); GS Reset and GM System On are held back
// while they would undo it. Notes, pitch bend, other controllers, RPNs and
// other system exclusive messages always pass. Meta events give the beat
// marks and the length and are not sent.
Schedule BuildSchedule(const Song &song, EditorSetUp hold = EditorSetUp::UntilFirstNote);

// What to send before playing on from `nanoseconds` (not from the start), so
// that the song sounds as it would have had it played from the start: for
// each channel the last value of every controller that passed (RPN values
// with their selection, which is then put back to none), channel pressure
// and pitch bend, packed as MidiPort::SendShort takes them.
std::vector<std::uint32_t> ResumeMessages(const Schedule &schedule, std::int64_t nanoseconds);

// The GS part data sets (a key shift, a part turned to drums...) that passed
// before `nanoseconds`, the last to each address, in the order they passed:
// the editor's set-up sent before playing on puts every part setting back,
// and these are the song's own moves since. A reset that passed forgets
// those before it.
std::vector<std::vector<std::uint8_t>> ResumePartDataSets(const Schedule &schedule,
                                                          std::int64_t nanoseconds);

} // namespace song
