#!/usr/bin/env python3
"""Creates the demo workspace the launcher is run against.

    make_workspace.py WORKSPACE [--force]

Writes game.toml, the cover assets/setup/boxart.tga (drawn here), the packaged
cheat file assets/cheats/DUSK-04172.cht and the demo disc image
"disc/Duskmere (Demo).bin". Files that already exist are kept, so the player's
settings and an installed build survive another run; --force rewrites the
packaged files (never build-release/).
"""
import hashlib
import math
import os
import shutil
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from demo_disc import DEMO_DISC_NAME, OLD_DEMO_DISC_SHA256, demo_disc_bytes  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

GAME_TOML = """\
# Defaults of the demo release; the launcher reads this file and never writes it.
[video]
renderer = "opengl"
aspect_ratio = "4:3"
supersampling = 2
fullscreen = false
antialiasing = true
fmv_filter = "bilinear"
texture_filtering = "bilinear"
geometry_correction = true
perspective_texturing = true

[audio]
volume = 100

[launcher]
widescreen_ratio = "16:9"
vsync = true
low_latency = true

[post_processing]
enabled = true
fxaa = false

[game]
title = "Duskmere"
serial = "DUSK-04172"
"""


def mix(a, b, t):
    t = min(1.0, max(0.0, t))
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def draw_cover(width=480, height=640):
    """A dusk over a still mere: sky gradient, moon, hills, a tower and its
    reflection. Returns RGB rows, top row first."""
    sky_top, sky_low = (18, 20, 38), (150, 92, 88)
    water_top, water_low = (40, 34, 52), (10, 12, 22)
    horizon = int(height * 0.62)
    moon = (width * 0.68, height * 0.22, width * 0.09)
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            if y < horizon:
                colour = mix(sky_top, sky_low, (y / horizon) ** 1.6)
                d = math.hypot(x - moon[0], y - moon[1])
                if d < moon[2]:
                    colour = (232, 226, 204)
                elif d < moon[2] * 2.2:
                    colour = mix((200, 170, 160), colour, (d - moon[2]) / (moon[2] * 1.2))
                hill = horizon - 40 - 30 * math.sin(x / width * math.pi * 1.3 + 0.4) - 12 * math.sin(x / 23.0)
                if y > hill:
                    colour = (24, 22, 34)
                tower_x = width * 0.3
                if abs(x - tower_x) < 14 and y > horizon - 190:
                    colour = (16, 15, 24)
                if abs(x - tower_x) < 24 and horizon - 200 < y <= horizon - 185:
                    colour = (16, 15, 24)
                if abs(x - tower_x) < 3 and horizon - 150 < y < horizon - 138:
                    colour = (250, 200, 120)
            else:
                t = (y - horizon) / (height - horizon)
                colour = mix(water_top, water_low, t)
                mirrored = horizon - (y - horizon)
                tower_x = width * 0.3 + 3 * math.sin(y / 5.0)
                if abs(x - tower_x) < 14 and mirrored > horizon - 190:
                    colour = mix((16, 15, 24), colour, t)
                if abs(x - moon[0] - 4 * math.sin(y / 3.0)) < moon[2] * (1 - t) and (y // 3) % 2 == 0:
                    colour = mix((200, 190, 170), colour, 0.35 + t)
            row.append(colour)
        rows.append(row)
    return rows


def tga_bytes(rows):
    height, width = len(rows), len(rows[0])
    # Uncompressed true-colour, 24 bits, origin at the top left (descriptor bit 5).
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0x20)
    body = bytearray()
    for row in rows:
        for r, g, b in row:
            body += bytes((b, g, r))
    return header + bytes(body)


def write(path, data, force):
    if os.path.exists(path) and not force:
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
        f.flush()
        os.fsync(f.fileno())
    os.replace(tmp, path)


def is_old_demo_disc(path):
    """The first demo disc, which the stand-in backend no longer takes."""
    try:
        with open(path, "rb") as f:
            return hashlib.sha256(f.read(1 << 20)).hexdigest() == OLD_DEMO_DISC_SHA256
    except OSError:
        return False


def main(argv):
    if not argv or argv[0].startswith("-"):
        print(__doc__, file=sys.stderr)
        return 2
    workspace = os.path.abspath(argv[0])
    force = "--force" in argv[1:]
    os.makedirs(workspace, exist_ok=True)
    write(os.path.join(workspace, "game.toml"), GAME_TOML.encode(), force)
    cover = os.path.join(workspace, "assets", "setup", "boxart.tga")
    if force or not os.path.exists(cover):
        write(cover, tga_bytes(draw_cover()), True)
    with open(os.path.join(HERE, "DUSK-04172.cht"), "rb") as f:
        write(os.path.join(workspace, "assets", "cheats", "DUSK-04172.cht"), f.read(), force)
    disc = os.path.join(workspace, "disc", DEMO_DISC_NAME)
    write(disc, demo_disc_bytes(), force or is_old_demo_disc(disc))
    print(workspace)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
