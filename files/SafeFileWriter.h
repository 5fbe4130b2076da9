#pragma once
// Every file the program writes goes through here, so that a failed save
// never leaves a half-written file where the old one was.

#include <string>
#include <string_view>

// Writes the bytes to a hidden temporary file in the target's folder, flushes
// it to the disk and renames it over the target. Returns false when any step
// fails; the temporary file is then removed and the target is left as it was.
// A target that is a symbolic link is written through the link, also when
// the link's target does not exist yet; a loop of links fails. A replaced
// file keeps its permission bits; a new one gets those that fopen would give.
bool WriteFileSafely(const std::string &path, std::string_view bytes);

// For the start of each program: a write beyond the file size limit
// (RLIMIT_FSIZE) then fails with EFBIG, so a save reports its failure and
// removes its temporary file, instead of the program being killed by SIGXFSZ.
void IgnoreFileSizeSignal();
