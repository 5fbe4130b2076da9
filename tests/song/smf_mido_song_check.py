#!/usr/bin/python3
"""Songs written by an independent writer (mido) read as a GS module reads
them: sonvara-convert takes each song's set-up into a settings file, which is
unpacked here from the record layout, not by our own code.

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
    print("every song read as expected" if not failures else f"{failures} channels differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
