#!/usr/bin/python3
"""Songs written by an independent writer (mido) read as a GS module reads
them: sonvara-convert takes each song's set-up into a settings file, which is
unpacked here from the record layout, not by our own code. Then a settings
file's set-up is written into songs of other shapes, and mido reads the
result as a sequencer plays it: the title kept, the GS Reset first, the
set-up after its pause and no faster than a MIDI cable carries it, each
channel's before its first note, and the set-up read back.

Usage: smf_mido_song_check.py SONVARA_CONVERT WORK_FOLDER
"""

import os
import struct
import subprocess
import sys

import mido

FIELDS = ("VibRate", "VibDepth", "VibDelay", "Cutoff", "Resonance", "Attack", "Decay",
          "Release", "Map", "Variation", "Program", "Volume", "Expression", "Reverb", "Chorus")
DEFAULTS = dict.fromkeys(FIELDS, 0) | {"Volume": 100, "Expression": 127, "Reverb": 40}
GS_RESET = [0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41]


def cc(channel, control, value, time=0):
    return mido.Message("control_change", channel=channel, control=control, value=value, time=time)


def nrpn(channel, lsb, value):
    return [cc(channel, 99, 1), cc(channel, 98, lsb), cc(channel, 6, value)]


def name(sjis):
    # mido writes a name's characters as Latin-1 bytes: the Shift-JIS bytes pass unchanged.
    return mido.MetaMessage("track_name", name=sjis.decode("latin1"))


def multi_track_song():
    song = mido.MidiFile(type=1, ticks_per_beat=480)
    song.tracks.append(mido.MidiTrack([
        name(b"Title"), mido.MetaMessage("set_tempo", tempo=400000),
        mido.Message("sysex", data=GS_RESET),
        mido.MetaMessage("set_tempo", tempo=700000, time=960)]))
    song.tracks.append(mido.MidiTrack([
        name("ピアノ独奏です".encode("cp932")), cc(0, 0, 8), cc(0, 32, 2),
        mido.Message("program_change", channel=0, program=4), cc(0, 7, 90), cc(0, 91, 10),
        *nrpn(0, 0x20, 80), *nrpn(0, 0x63, 10),
        mido.Message("note_on", channel=0, note=60, velocity=90, time=10),
        mido.Message("program_change", channel=0, program=40, time=5),
        mido.Message("note_off", channel=0, note=60, time=100)]))
    song.tracks.append(mido.MidiTrack([
        name(b"Drums"), cc(9, 93, 30), cc(9, 101, 0), cc(9, 100, 0), cc(9, 6, 99),
        mido.Message("note_on", channel=9, note=36, velocity=127, time=0)]))
    song.tracks.append(mido.MidiTrack([  # no note: the state at the end
        cc(5, 11, 64), mido.Message("program_change", channel=5, program=48, time=2000)]))
    expected = {0: {"name": "ピアノ独奏".encode("cp932"), "Variation": 8, "Map": 2, "Program": 4,
                    "Volume": 90, "Reverb": 10, "Cutoff": 16, "Attack": -54},
                9: {"name": b"Drums", "Chorus": 30},
                5: {"Expression": 64, "Program": 48}}
    return song, expected


def single_track_song():
    song = mido.MidiFile(type=0, ticks_per_beat=96)
    song.tracks.append(mido.MidiTrack([
        name(b"Title"), cc(2, 7, 33), mido.Message("sysex", data=[0x7E, 0x7F, 0x09, 0x01]),
        cc(2, 11, 44), cc(3, 0, 1), mido.Message("program_change", channel=3, program=9),
        mido.Message("note_on", channel=2, note=60, velocity=1, time=3),
        mido.Message("note_on", channel=3, note=60, velocity=1)]))
    return song, {2: {"Expression": 44}, 3: {"Variation": 1, "Program": 9}}


def shared_track_song():
    """Two channels in one track, both playing at once, after a titled conductor."""
    song = mido.MidiFile(type=1, ticks_per_beat=96)
    song.tracks.append(mido.MidiTrack([name(b"Title"), mido.MetaMessage("set_tempo", tempo=500000)]))
    song.tracks.append(mido.MidiTrack([
        name(b"Band"), mido.Message("program_change", channel=0, program=10),
        mido.Message("program_change", channel=1, program=20),
        mido.Message("note_on", channel=0, note=60, velocity=100),
        mido.Message("note_on", channel=1, note=64, velocity=100),
        mido.Message("note_off", channel=0, note=60, time=96),
        mido.Message("note_off", channel=1, note=64)]))
    return song


def roomy_song():
    """A conductor that also plays, and notes two beats in at a brisk tempo."""
    song = mido.MidiFile(type=1, ticks_per_beat=480)
    song.tracks.append(mido.MidiTrack([
        name(b"Title"), mido.MetaMessage("set_tempo", tempo=300000),
        mido.Message("program_change", channel=0, program=7),
        mido.Message("note_on", channel=0, note=60, velocity=100, time=960),
        mido.Message("note_off", channel=0, note=60, time=480)]))
    song.tracks.append(mido.MidiTrack([
        name(b"Drums"), mido.Message("note_on", channel=9, note=36, velocity=100, time=960),
        mido.Message("note_off", channel=9, note=36, time=48)]))
    return song


SET_UP_CONTROLLERS = {0, 32, 7, 11, 91, 93, 10, 6, 38, 98, 99, 100, 101}
BYTE_SECONDS = 1 / 3125  # a MIDI cable: 31,250 baud, ten bits a byte
RESET_PAUSE = 0.050


def played(song):
    """Every message with its time in seconds, in the order a sequencer plays them."""
    tempo, seconds, timed = 500000, 0.0, []
    for message in mido.merge_tracks(song.tracks):
        seconds += mido.tick2second(message.time, song.ticks_per_beat, tempo)
        if message.type == "set_tempo":
            tempo = message.tempo
        timed.append((seconds, message))
    return timed


def set_up_channel(message):
    """The channel a set-up message is for, "reset" for a reset, or None."""
    if message.type == "sysex":
        data = list(message.data)
        if data[:2] == [0x41, 0x10] and data[2:7] == [0x42, 0x12, 0x40, 0x00, 0x7F]:
            return "reset"
        if data[:3] == [0x41, 0x10, 0x42] and data[3:5] == [0x12, 0x40] and data[5] & 0xF0 == 0x10:
            block = data[5] & 0x0F
            return 9 if block == 0 else block - 1 if block <= 9 else block
        return None
    if message.type == "program_change" or (
            message.type == "control_change" and message.control in SET_UP_CONTROLLERS):
        return message.channel
    return None


def written_problems(song, written):
    problems = []
    if written.tracks[0].name != song.tracks[0].name:
        problems.append(f"title {written.tracks[0].name!r}")
    timed = played(written)
    first_notes = {}
    for seconds, message in timed:
        if message.type == "note_on" and message.velocity > 0:
            first_notes.setdefault(message.channel, seconds)
    set_up = [(seconds, message, set_up_channel(message)) for seconds, message in timed
              if set_up_channel(message) is not None and seconds < first_notes.get(
                  set_up_channel(message), float("inf"))]
    if not set_up or set_up[0][2] != "reset" or set_up[0][0] != 0:
        return problems + ["the GS Reset is not first"]
    if set_up[1][0] < RESET_PAUSE:
        problems.append(f"set-up {set_up[1][0] * 1000:.1f} ms after the reset")
    # No message leaves before the cable has carried all before it, had each
    # left as soon as it could; and each channel's set-up, sent at its
    # times, has passed before its first note.
    due = len(set_up[0][1].bytes()) * BYTE_SECONDS + RESET_PAUSE
    on_cable = due
    for seconds, message, channel in set_up[1:]:
        if seconds < due - 1e-9:
            problems.append(f"channel {channel + 1} at {seconds:.6f} s before the cable is free")
        due += len(message.bytes()) * BYTE_SECONDS
        on_cable = max(on_cable, seconds) + len(message.bytes()) * BYTE_SECONDS
        if on_cable > first_notes.get(channel, float("inf")) + 1e-9:
            problems.append(f"channel {channel + 1} set up after its first note")
    return problems


def check_written(convert, work, settings_path):
    """Writes a settings file's set-up into songs of other shapes; returns the failures."""
    wanted = [values for _, values in records(settings_path)]
    failures = 0
    for label, (song, lead_in) in {"shared": (shared_track_song(), True),
                                   "roomy": (roomy_song(), False),
                                   "single": (single_track_song()[0], True)}.items():
        song_path = os.path.join(work, label + ".mid")
        out_path = os.path.join(work, label + "-written.mid")
        back_path = os.path.join(work, label + "-written.nn")
        song.save(song_path)
        run = subprocess.run([convert, "--setup", settings_path, song_path, out_path],
                             check=True, capture_output=True, text=True)
        problems = written_problems(song, mido.MidiFile(out_path))
        if ("warning" in run.stderr) != lead_in:
            problems.append(f"stderr {run.stderr!r}")
        subprocess.run([convert, out_path, back_path], check=True)
        problems += [f"channel {channel + 1} reads back {values}"
                     for channel, (_, values) in enumerate(records(back_path))
                     if values != wanted[channel]]
        for problem in problems:
            print(f"{label} written: {problem}")
        failures += len(problems)
    return failures


def records(path):
    with open(path, "rb") as settings:
        data = settings.read()
    assert data[:15] == b"NN FILE HEADER\0", data[:15]
    for index in range(16):
        values = struct.unpack_from("<12s15i", data, 15 + 72 * index)
        yield values[0].split(b"\0")[0], dict(zip(FIELDS, values[1:]))


def main():
    convert, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    failures = 0
    for label, (song, expected) in {"multi": multi_track_song(), "single": single_track_song()}.items():
        song_path = os.path.join(work, label + ".mid")
        settings_path = os.path.join(work, label + ".nn")
        song.save(song_path)
        subprocess.run([convert, song_path, settings_path], check=True)
        for channel, (track_name, values) in enumerate(records(settings_path)):
            wanted = expected.get(channel, {})
            wanted_values = DEFAULTS | {k: v for k, v in wanted.items() if k != "name"}
            if track_name != wanted.get("name", b"") or values != wanted_values:
                failures += 1
                print(f"{label} channel {channel + 1}: read {track_name!r} {values}, "
                      f"expected {wanted.get('name', b'')!r} {wanted_values}")
    failures += check_written(convert, work, os.path.join(work, "multi.nn"))
    print("every song read as expected" if not failures else f"{failures} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
