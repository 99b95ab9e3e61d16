#!/usr/bin/env python3
"""Reads the launcher's window off a screenshot, the way a player would.

    screen_text.py text IMAGE X Y W H            all text in the region
    screen_text.py find IMAGE X Y W H PHRASE     centre "x y" of PHRASE on screen

SCREEN_TEXT_LANG names tesseract's language data for another language than
English ("deu"); its package must be installed.

The region is scaled up three times before tesseract reads it: the text is
small, and OCR reads it reliably only when large. It is resampled smoothly
rather than by repeating pixels, as the hinted, anti-aliased glyphs turn into
blocky outlines otherwise ("Setkings", "if is mot").
"""
import csv
import difflib
import os
import subprocess
import sys
import tempfile

SCALE = 3
LANGUAGE = ["-l", os.environ["SCREEN_TEXT_LANG"]] if os.environ.get("SCREEN_TEXT_LANG") else []


def prepare(image, x, y, w, h, out):
    # Light text on dark frames reads best as dark text on white.
    subprocess.run(["convert", image, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-colorspace", "Gray",
                    "-negate", "-level", "20%,80%", "-filter", "Triangle", "-resize", f"{SCALE * 100}%", out], check=True)


def words(image, x, y, w, h):
    with tempfile.TemporaryDirectory() as tmp:
        big = os.path.join(tmp, "region.png")
        prepare(image, x, y, w, h, big)
        out = subprocess.run(["tesseract", big, "-", *LANGUAGE, "--psm", "11", "tsv"], check=True,
                             capture_output=True, text=True).stdout
    rows = list(csv.DictReader(out.splitlines(), delimiter="\t", quoting=csv.QUOTE_NONE))
    found = []
    for r in rows:
        text = (r.get("text") or "").strip()
        if not text:
            continue
        left, top = int(r["left"]), int(r["top"])
        width, height = int(r["width"]), int(r["height"])
        found.append((text, x + left / SCALE, y + top / SCALE, width / SCALE, height / SCALE))
    return found


def plain(image, x, y, w, h):
    with tempfile.TemporaryDirectory() as tmp:
        big = os.path.join(tmp, "region.png")
        prepare(image, x, y, w, h, big)
        return subprocess.run(["tesseract", big, "-", *LANGUAGE], check=True, capture_output=True, text=True).stdout


def same_word(seen, wanted):
    # OCR confuses a letter now and then in the small font ("Contrals"); a
    # long word still counts when nearly all of it was read right, whatever
    # the case of its first letter ("volume").
    if len(wanted) < 5:
        return seen == wanted
    return difflib.SequenceMatcher(None, seen.lower(), wanted.lower()).ratio() >= 0.85


def find(image, x, y, w, h, phrase):
    wanted = phrase.split()
    seen = words(image, x, y, w, h)
    # A phrase read exactly wins over one that merely looks like it.
    for same in (str.__eq__, same_word):
        for i in range(len(seen) - len(wanted) + 1):
            run = seen[i:i + len(wanted)]
            if not all(same(t, want) for (t, *_), want in zip(run, wanted)):
                continue
            # Words of one phrase sit on one line, left to right.
            if any(abs(b[2] - run[0][2]) > run[0][4] for b in run):
                continue
            left = run[0][1]
            right = run[-1][1] + run[-1][3]
            top = min(b[2] for b in run)
            bottom = max(b[2] + b[4] for b in run)
            return int((left + right) / 2), int((top + bottom) / 2)
    return None


def main():
    mode, image = sys.argv[1], sys.argv[2]
    x, y, w, h = (int(v) for v in sys.argv[3:7])
    if mode == "text":
        sys.stdout.write(plain(image, x, y, w, h))
        return 0
    at = find(image, x, y, w, h, sys.argv[7])
    if at is None:
        return 1
    print(*at)
    return 0


if __name__ == "__main__":
    sys.exit(main())
