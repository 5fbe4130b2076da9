#pragma once
// A song as a port plays it: every message that leaves, at its time from the
// song's start, already filtered and in the order it leaves. The song's
// reader builds it once; a port walks it on its own clock and never changes
// it, so the audio or MIDI thread that plays it needs no lock.

#include <atomic>
#include <cstdint>
#include <vector>

struct TimedMessage {
    std::int64_t nanoseconds = 0;     // from the song's start
    std::uint32_t shortMessage = 0;   // packed as MidiPort::SendShort takes it
    std::int32_t sysex = -1;          // index into Schedule::sysex, or -1 for a short message
};

// Where each beat of the song starts, for showing a position as bar:beat.
struct BeatMark {
    std::int64_t nanoseconds = 0;
    int bar = 1;   // counted from 1
    int beat = 1;  // counted from 1 within the bar
};

struct Schedule {
    std::vector<TimedMessage> messages;           // sorted by time; equal times keep the song's order
    std::vector<std::vector<std::uint8_t>> sysex; // complete messages, F0 to F7
    std::vector<BeatMark> beats;                  // sorted by time
    std::int64_t lengthNanoseconds = 0;           // the song's last event
};

// What a playing port tells whoever shows the position: written by the thread
// that plays, read by any other without waiting; and the one thing the
// window tells the port while it plays.
struct PlaybackProgress {
    std::atomic<std::int64_t> nanoseconds{0};  // the position reached
    std::atomic<bool> finished{false};         // the last message has left, or playing stopped
    // A bit for each channel whose volume the window holds at 0 (a muted
    // part): the song's own volume changes leave as 0 there.
    std::atomic<std::uint16_t> silencedVolumes{0};
};
