#!/usr/bin/python3
"""Reads the MIDI files that sonvara-convert writes with an independent
reader (mido) and checks every event of every track.

The settings files are packed here from the record layout, not by our own
code, so a fault in either the settings reader or the SMF writer shows.

Usage: smf_mido_check.py SONVARA_CONVERT WORK_FOLDER
"""

import os
import struct
import subprocess
import sys

import mido

HEADER = b"NN FILE HEADER\0"
FIELDS = ("VibRate", "VibDepth", "VibDelay", "Cutoff", "Resonance", "Attack", "Decay",
          "Release", "Map", "Variation", "Program", "Volume", "Expression", "Reverb", "Chorus")
NRPNS = (("VibRate", 0x08), ("VibDepth", 0x09), ("VibDelay", 0x0A), ("Cutoff", 0x20),
         ("Resonance", 0x21), ("Attack", 0x63), ("Decay", 0x64), ("Release", 0x66))
DEFAULTS = dict.fromkeys(FIELDS, 0) | {"Volume": 100, "Expression": 127, "Reverb": 40}
INT_MIN, INT_MAX = -2**31, 2**31 - 1


def channel(name=b"", **values):
    return {"name": name} | DEFAULTS | values


def pack(bank):
    records = b"".join(
        struct.pack("<12s15i", r["name"], *(r[f] for f in FIELDS)) for r in bank)
    return HEADER + records


def data(value):
    return max(0, min(127, value))


def expected_events(k, r):
    cc = lambda control, value: ("control_change", k, control, data(value))
    events = [cc(7, r["Volume"]), cc(11, r["Expression"]), cc(0, r["Variation"]),
              cc(32, r["Map"]), ("program_change", k, data(r["Program"])),
              cc(91, r["Reverb"]), cc(93, r["Chorus"])]
    for field, lsb in NRPNS:
        events += [cc(99, 1), cc(98, lsb), cc(6, r[field] + 64)]
    return events


def event_of(message):
    if message.type == "control_change":
        return ("control_change", message.channel, message.control, message.value)
    if message.type == "program_change":
        return ("program_change", message.channel, message.program)
    return (message.type,)


def worked_example():
    bank = [channel() for _ in range(16)]
    bank[0] = channel(b"0A")
    bank[2] = channel(b"0C", Volume=110, Expression=90, Variation=8, Map=1, Program=33,
                      Reverb=0, Chorus=10, VibRate=10, VibDepth=-5, VibDelay=63, Cutoff=-20,
                      Resonance=15, Attack=-64, Decay=12, Release=-3)
    return bank


def extremes():
    lowest = {f: -64 for f, _ in NRPNS} | {f: 0 for f in FIELDS[8:]}
    highest = {f: 63 for f, _ in NRPNS} | {f: 127 for f in FIELDS[8:]}
    below = {f: -65 for f, _ in NRPNS} | {f: -1 for f in FIELDS[8:]}
    above = {f: 64 for f, _ in NRPNS} | {f: 128 for f in FIELDS[8:]}
    smallest = dict.fromkeys(FIELDS, INT_MIN)
    largest = dict.fromkeys(FIELDS, INT_MAX)
    kinds = [lowest, highest, below, above, smallest, largest]
    # ピアノ in Shift-JIS, and a name that fills its field without a NUL
    names = [b"\x83\x73\x83\x41\x83\x6d", b"ABCDEFGHIJKL"]
    return [channel(names[k % 2], **kinds[k % len(kinds)]) for k in range(16)]


def check_file(path, bank):
    problems = []
    if os.path.getsize(path) != 2186:
        problems.append(f"size {os.path.getsize(path)}")
    try:
        midi = mido.MidiFile(path)
    except (OSError, ValueError, EOFError) as error:
        return problems + [f"unreadable: {error}"]
    if (midi.type, len(midi.tracks), midi.ticks_per_beat) != (1, 17, 48):
        problems.append(f"type {midi.type}, {len(midi.tracks)} tracks, "
                        f"{midi.ticks_per_beat} ticks")
        return problems
    conductor = [(m.type, m.time) for m in midi.tracks[0]]
    if conductor != [("end_of_track", 0)]:
        problems.append(f"conductor track {conductor}")
    for k, record in enumerate(bank):
        track = midi.tracks[k + 1]
        events = [event_of(m) for m in track]
        expected = expected_events(k, record) + [("end_of_track",)]
        if events != expected:
            problems.append(f"channel {k + 1}: {events} != {expected}")
        times = [m.time for m in track]
        if times != [0] * (len(times) - 1) + [48]:
            problems.append(f"channel {k + 1}: times {times}")
    return problems


def convert(tool, source, target):
    result = subprocess.run([tool, source, target], capture_output=True, text=True)
    if result.returncode != 0:
        raise SystemExit(f"{tool} {source} {target} failed: {result.stderr}")


def main():
    tool, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    banks = {"defaults": [channel() for _ in range(16)],
             "worked_example": worked_example(),
             "extremes": extremes()}
    failures = []
    for name, bank in banks.items():
        source = os.path.join(folder, name + ".nn")
        with open(source, "wb") as f:
            f.write(pack(bank))
        convert(tool, source, os.path.join(folder, name + ".mid"))
        failures += [f"{name}.mid: {p}" for p in check_file(os.path.join(folder, name + ".mid"), bank)]
        copy = os.path.join(folder, name + "-copy.nn")
        convert(tool, source, copy)
        with open(source, "rb") as a, open(copy, "rb") as b:
            if a.read() != b.read():
                failures.append(f"{name}-copy.nn differs from {name}.nn")
    for failure in failures:
        print(failure)
    print("ok" if not failures else f"{len(failures)} problem(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
