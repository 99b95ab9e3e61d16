#!/usr/bin/env python3
"""Prints the command line a desktop would run for a desktop entry's Exec key,
one argument after another, each ended by a NUL byte.

    desktop_exec.py ENTRY

The value's string escapes are undone first, then the quoting rules of the
Exec key, then %% becomes a percent sign and %k the entry's own path, as a
desktop fills it in; any other field code is an error.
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
    for a in args:
        if a == "%k":
            sys.stdout.write(os.path.abspath(sys.argv[1]) + "\0")
            continue
        assert "%" not in a.replace("%%", ""), "field code in " + a
        sys.stdout.write(a.replace("%%", "%") + "\0")


if __name__ == "__main__":
    main()
