#!/usr/bin/env python3
"""Lists the string literals of the launcher's page and message code that
look like texts a player reads. A heuristic: it leaves out file names,
TOML and INI keys, environment variables and ImGui's hidden "##" ids, and
prints each text once with the first place it was seen.

    scripts/list_texts.py [ROOT]
    scripts/list_texts.py --unmarked [--allow FILE] [ROOT]

With --unmarked it lists only the texts that stand outside a marking call
(_, N_, C_, NC_, translatePlural) and are not named in the allow file (by
default po/not_player_text.txt under ROOT), and fails when there is any:
that is an English text a translated window would still show. Literals
written one after another ("a" "b") count as the one text they make.
"""
import argparse
import pathlib
import re
import sys

FOLDERS = ("app", "ui", "settings", "input", "cheats", "actions")
LITERAL = re.compile(r'(?<![A-Za-z0-9_\'])(?:u8)?"((?:[^"\\\n]|\\.)*)"')
SKIP_LINE = re.compile(r'^\s*(#\s*include|//|\*|static_assert)|SDL_HINT|getenv|setenv|extern "C"')
# What may stand before a marked text: the call, or the call and its context.
MARK = re.compile(r'(?:\b(?:_|N_|C_|NC_|translate|translateIn|translatePlural)\(\s*|\b(?:C_|NC_|translateIn)\(\s*"(?:[^"\\]|\\.)*"\s*,\s*'
                  r'|\btranslatePlural\(\s*"(?:[^"\\]|\\.)*"\s*,\s*)$')
# The "logging" a player never sees: SDL_Log goes to the terminal.
LOG_CALL = re.compile(r'\bSDL_Log\w*\(\s*$')


def interesting(text):
    shown = text.split("##", 1)[0]
    words = re.sub(r"%(?:\d\$)?[-+ #0-9.]*(?:hh|h|ll|l|z|j|t)?[a-zA-Z]|\\u[0-9a-fA-F]{4}|\\U[0-9a-fA-F]{8}|\\x[0-9a-fA-F]+|\\.", "", shown)
    if not re.search(r"[A-Za-z]", words):
        return False
    if re.fullmatch(r"[a-z0-9_.\-/%]+", shown):  # keys, file names, formats
        return False
    if re.fullmatch(r"[A-Z0-9_]+", shown) and "_" in shown:  # environment variables
        return False
    if re.search(r"\.(toml|ini|cht|txt|log|tga|py|so)\b", shown) and " " not in shown:
        return False
    return True


def without_comments(source):
    """The source with comments blanked (line breaks kept), literals intact."""
    out, i, n = [], 0, len(source)
    while i < n:
        c = source[i]
        if c == '"' or (c == "'" and not (i > 0 and source[i - 1].isalnum())):
            j = i + 1
            while j < n and source[j] != c and source[j] != "\n":
                j += 2 if source[j] == "\\" else 1
            out.append(source[i:j + 1])
            i = j + 1
        elif source.startswith("//", i):
            j = source.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif source.startswith("/*", i):
            j = source.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in source[i:j]))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def texts(path):
    """(line, text, marked) for each run of adjacent literals in the file."""
    source = without_comments(path.read_text(encoding="utf-8"))
    lines = source.split("\n")
    found = []
    group = None  # [line, text, marked, end offset]
    offset_of_line = [0]
    for line in lines:
        offset_of_line.append(offset_of_line[-1] + len(line) + 1)
    for match in LITERAL.finditer(source):
        number = source.count("\n", 0, match.start()) + 1
        if SKIP_LINE.search(lines[number - 1]):
            continue
        if group and source[group[3]:match.start()].strip() == "":
            group[1] += match.group(1)
            group[3] = match.end()
            continue
        if group:
            found.append(tuple(group[:3]))
        before = source[max(0, match.start() - 200):match.start()]
        marked = bool(MARK.search(before)) or bool(LOG_CALL.search(before))
        group = [number, match.group(1), marked, match.end()]
    if group:
        found.append(tuple(group[:3]))
    return found


def read_allowed(path):
    allowed = set()
    if not path.exists():
        return allowed
    for line in path.read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        where, _, text = line.partition("\t")
        allowed.add((where.strip(), text))
    return allowed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--unmarked", action="store_true")
    parser.add_argument("--allow")
    parser.add_argument("root", nargs="?", default=".")
    args = parser.parse_args()
    root = pathlib.Path(args.root)
    allowed = read_allowed(pathlib.Path(args.allow) if args.allow else root / "po" / "not_player_text.txt")
    seen = {}
    for folder in FOLDERS:
        for path in sorted((root / folder).glob("*.[ch]pp")) + sorted((root / folder).glob("*.[ch]")):
            relative = str(path.relative_to(root))
            for number, text, marked in texts(path):
                if not interesting(text):
                    continue
                shown = text.split("##", 1)[0]
                if args.unmarked and (marked or (relative, "*") in allowed or (relative, shown) in allowed):
                    continue
                # Unmarked texts by place, as the allow file names them.
                seen.setdefault((relative, shown) if args.unmarked else shown, f"{relative}:{number}")
    for key, where in seen.items():
        text = key[1] if args.unmarked else key
        print(f"{where}\t{text}")
    if args.unmarked and seen:
        print(f"{len(seen)} texts a player may read are not marked for translation: mark them with _() or N_(), "
              "or name them in the allow file with the reason they are never shown", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
