#!/usr/bin/env python3
"""Draws the launcher's icon: dusk over a still mere, the sun half set.

    make_icon.py OUTDIR [SIZE...]

Writes OUTDIR/SIZE/duskmere-launcher.png for every SIZE (default: the sizes
desktops look up in the hicolor theme) and OUTDIR/scalable/duskmere-launcher.svg.

    make_icon.py --header FILE [SIZE...]

writes the pixels of each SIZE (default 64 and 32) as a C++ header instead.
Both come from the one list of shapes below, so they cannot drift apart.
Standard library only.
"""
import math
import os
import struct
import sys
import zlib

NAME = "duskmere-launcher"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

# Shapes in a unit square, y down. Desktop icon themes leave a margin around
# the tile, about 1/16 of the size.
TILE = (0.0625, 0.0625, 0.9375, 0.9375)  # left, top, right, bottom
TILE_RADIUS = 0.17
HORIZON = 0.625
SKY = ((0.0625, (0x2A, 0x1F, 0x4F)), (HORIZON, (0xE3, 0x7B, 0x45)))  # top to horizon
WATER = ((HORIZON, (0x24, 0x2C, 0x52)), (0.9375, (0x12, 0x16, 0x2E)))
SUN = (0.5, HORIZON, 0.21, (0xFF, 0xD8, 0x80))  # centre x, y, radius, colour
# Reflections: centre y, half width, half thickness.
GLINTS = ((0.705, 0.20, 0.022), (0.785, 0.13, 0.020), (0.86, 0.065, 0.018))
GLINT_COLOUR = (0xF6, 0xB0, 0x62)


def gradient(stops, y):
    (y0, c0), (y1, c1) = stops
    t = min(1.0, max(0.0, (y - y0) / (y1 - y0)))
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def rounded_box(x, y):
    """Signed distance to the tile, negative inside."""
    l, t, r, b = TILE
    cx, cy = (l + r) / 2, (t + b) / 2
    hx, hy = (r - l) / 2 - TILE_RADIUS, (b - t) / 2 - TILE_RADIUS
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - TILE_RADIUS


def capsule(x, y, cy, half_width, half_thickness):
    dx = max(abs(x - 0.5) - half_width, 0.0)
    return math.hypot(dx, y - cy) - half_thickness


def over(dst, src, alpha):
    return tuple(d + (s - d) * alpha for d, s in zip(dst, src))


def pixel(x, y, px):
    """Colour and coverage at unit coordinates x, y; px is one pixel in units."""

    def cover(distance):
        # One pixel of anti-aliasing across the edge.
        return min(1.0, max(0.0, 0.5 - distance / px))

    tile = cover(rounded_box(x, y))
    if tile == 0.0:
        return (0.0, 0.0, 0.0), 0.0
    colour = gradient(SKY, y)
    sx, sy, sr, scol = SUN
    # The sun is cut by the horizon; both edges anti-aliased.
    colour = over(colour, scol, cover(max(math.hypot(x - sx, y - sy) - sr, y - HORIZON)))
    colour = over(colour, gradient(WATER, y), cover(HORIZON - y))
    for cy, hw, ht in GLINTS:
        # Thinner than a pixel at small sizes: keep them at least half a pixel
        # thick so they fade rather than vanish.
        colour = over(colour, GLINT_COLOUR, cover(capsule(x, y, cy, hw, max(ht, px / 2))))
    return colour, tile


def render(size):
    px = 1.0 / size
    rows = []
    for j in range(size):
        row = bytearray([0])  # PNG filter type: none
        y = (j + 0.5) * px
        for i in range(size):
            (r, g, b), a = pixel((i + 0.5) * px, y, px)
            row += bytes((round(r), round(g), round(b), round(a * 255)))
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def hex_colour(c):
    return "#%02x%02x%02x" % tuple(round(v) for v in c)


def svg():
    s = 256  # the drawing's own units
    l, t, r, b = (v * s for v in TILE)
    sx, sy, sr, scol = SUN
    glints = "\n".join(
        '  <rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>'
        % ((0.5 - hw - ht) * s, (cy - ht) * s, 2 * (hw + ht) * s, 2 * ht * s, ht * s, hex_colour(GLINT_COLOUR))
        for cy, hw, ht in GLINTS
    )
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{s}" height="{s}" viewBox="0 0 {s} {s}">
  <defs>
    <linearGradient id="sky" gradientUnits="userSpaceOnUse" x1="0" y1="{SKY[0][0] * s:g}" x2="0" y2="{SKY[1][0] * s:g}">
      <stop offset="0" stop-color="{hex_colour(SKY[0][1])}"/>
      <stop offset="1" stop-color="{hex_colour(SKY[1][1])}"/>
    </linearGradient>
    <linearGradient id="water" gradientUnits="userSpaceOnUse" x1="0" y1="{WATER[0][0] * s:g}" x2="0" y2="{WATER[1][0] * s:g}">
      <stop offset="0" stop-color="{hex_colour(WATER[0][1])}"/>
      <stop offset="1" stop-color="{hex_colour(WATER[1][1])}"/>
    </linearGradient>
    <clipPath id="tile">
      <rect x="{l:g}" y="{t:g}" width="{r - l:g}" height="{b - t:g}" rx="{TILE_RADIUS * s:g}"/>
    </clipPath>
  </defs>
  <g clip-path="url(#tile)">
  <rect x="{l:g}" y="{t:g}" width="{r - l:g}" height="{b - t:g}" fill="url(#sky)"/>
  <circle cx="{sx * s:g}" cy="{sy * s:g}" r="{sr * s:g}" fill="{hex_colour(scol)}"/>
  <rect x="{l:g}" y="{HORIZON * s:g}" width="{r - l:g}" height="{b - HORIZON * s:g}" fill="url(#water)"/>
{glints}
  </g>
</svg>
"""


def write(path, data):
    # Written beside and renamed, so an interrupted build never leaves half an icon.
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
        f.flush()
        os.fsync(f.fileno())
    os.replace(tmp, path)


def header(sizes):
    """A C++ header with straight RGBA rows of each size, largest first, for
    the window's own icon (X11 reads it from the window, not the desktop entry)."""
    lines = ["// Generated by make_icon.py: the launcher's icon as RGBA rows.", "#pragma once"]
    lines.append("inline constexpr int windowIconCount = %d;" % len(sizes))
    lines.append("inline constexpr int windowIconSizes[] = {%s};" % ", ".join(str(s) for s in sizes))
    for n, size in enumerate(sizes):
        raw = render(size)
        stride = 1 + 4 * size
        pixels = b"".join(raw[j * stride + 1 : (j + 1) * stride] for j in range(size))
        body = ",".join(str(b) for b in pixels)
        lines.append("inline constexpr unsigned char windowIcon%d[] = {%s};" % (n, body))
    lines.append("inline constexpr unsigned char const* windowIconPixels[] = {%s};"
                 % ", ".join("windowIcon%d" % n for n in range(len(sizes))))
    return ("\n".join(lines) + "\n").encode()


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    if argv[1] == "--header":
        write(argv[2], header([int(a) for a in argv[3:]] or [64, 32]))
        return 0
    out = argv[1]
    sizes = [int(a) for a in argv[2:]] or SIZES
    for size in sizes:
        write(os.path.join(out, str(size), NAME + ".png"), png(size, render(size)))
    write(os.path.join(out, "scalable", NAME + ".svg"), svg().encode())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
