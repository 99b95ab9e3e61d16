#!/usr/bin/env python3
"""Writes small disc images and odd files into FOLDER for the end-to-end run
of the disc check, and prints one line per file: its name, its path and a
phrase of the line the launcher shows for it, separated by tabs.

    disc_fixtures.py DEMO_DIR FOLDER
"""
import os
import sys

sys.path.insert(0, sys.argv[1])
from demo_disc import iso_image, raw_image, system_cnf  # noqa: E402


def put(folder, name, data):
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    return path


def main():
    folder = sys.argv[2]
    europe = raw_image([("SYSTEM.CNF", system_cnf("cdrom:\\SLES_012.34;1"))])
    japan = iso_image([("SYSTEM.CNF", system_cnf("cdrom:\\SLPS_000.01;1"))])
    track = raw_image([("SYSTEM.CNF", system_cnf("cdrom:\\DUSK_041.72;1"))])
    put(folder, "cue/track01.bin", track)
    cue = ('FILE "track01.bin" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n'
           'FILE "audio02.bin" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n')
    fifo = os.path.join(folder, "stream.bin")
    os.mkfifo(fifo)
    chd = bytearray(124)
    chd[0:8] = b"MComprHD"
    chd[8:12] = (124).to_bytes(4, "big")
    chd[12:16] = (5).to_bytes(4, "big")
    rows = [
        ("European disc", put(folder, "europe.bin", europe), "SLES-01234"),
        ("Japanese ISO", put(folder, "japan.iso", japan), "SLPS-00001"),
        ("cue missing a track", put(folder, "cue/game.cue", cue.encode()), "not in its folder"),
        ("ZIP", put(folder, "disc.zip", b"PK\x03\x04" + bytes(200)), "ZIP archive"),
        ("empty file", put(folder, "empty.bin", b""), "file is empty"),
        ("pipe", fifo, "regular file"),
        ("CHD", put(folder, "disc.chd", bytes(chd) + bytes(4096)), "CHD image"),
    ]
    for row in rows:
        print("\t".join(row))


if __name__ == "__main__":
    main()
