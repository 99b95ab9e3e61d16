#!/usr/bin/env python3
"""Prints the command line a desktop would run for a desktop entry's Exec key,
one argument after another, each ended by a NUL byte.

    desktop_exec.py ENTRY [LOCATION]

The value's string escapes are undone first, then the quoting rules of the
Exec key, then %% becomes a percent sign and %k the entry's location: by
default its absolute path, else LOCATION as given (a relative path or a
symlink, as GLib passes on the name it was handed). An empty LOCATION is a
launcher that does not know where the entry is (GLib's `gio launch`): %k then
stands for no argument at all. Any other field code is an error.
"""
import os
import sys


def main():
    value = None
    for line in open(sys.argv[1], encoding="utf-8"):
        if line.startswith("Exec="):
            value = line[5:].rstrip("\n")
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    text, i = "", 0
    while i < len(value):
        if value[i] == "\\":
            text += escapes[value[i + 1]]
            i += 2
        else:
            text += value[i]
            i += 1
    args, arg, quoted, started, i = [], "", False, False, 0
    while i < len(text):
        c = text[i]
        if quoted and c == "\\" and text[i + 1] in '"`$\\':
            arg += text[i + 1]
            i += 2
            continue
        if c == '"':
            quoted, started = not quoted, True
        elif c == " " and not quoted:
            if started:
                args.append(arg)
            arg, started = "", False
        else:
            arg += c
            started = True
        i += 1
    assert not quoted, "unterminated quote"
    if started:
        args.append(arg)
    location = sys.argv[2] if len(sys.argv) > 2 else os.path.abspath(sys.argv[1])
    for a in args:
        if a == "%k":
            if location:
                sys.stdout.write(location + "\0")
            continue
        assert "%" not in a.replace("%%", ""), "field code in " + a
        sys.stdout.write(a.replace("%%", "%") + "\0")


if __name__ == "__main__":
    main()
