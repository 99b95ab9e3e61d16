#!/usr/bin/env python3
"""Lists the string literals of the launcher's page and message code that
look like texts a player reads, for writing or checking the catalogues of
po/ before every text is marked. A heuristic: it leaves out file names,
TOML and INI keys, environment variables and ImGui's hidden "##" ids, and
prints each text once with the first place it was seen.

    scripts/list_texts.py [ROOT]
"""
import pathlib
import re
import sys

FOLDERS = ("app", "ui", "settings", "input", "cheats", "actions")
LITERAL = re.compile(r'(?<![A-Za-z0-9_])(?:u8)?"((?:[^"\\\n]|\\.)*)"')
SKIP_LINE = re.compile(r'^\s*(#\s*include|//|\*|static_assert)|SDL_HINT|getenv|setenv|extern "C"')


def interesting(text):
    shown = text.split("##", 1)[0]
    if not re.search(r"[A-Za-z]", shown):
        return False
    if re.fullmatch(r"[a-z0-9_.\-/%]+", shown):  # keys, file names, formats
        return False
    if re.fullmatch(r"[A-Z0-9_]+", shown) and "_" in shown:  # environment variables
        return False
    if re.search(r"\.(toml|ini|cht|txt|log|tga|py|so)\b", shown) and " " not in shown:
        return False
    return True


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    seen = {}
    for folder in FOLDERS:
        for path in sorted((root / folder).glob("*.[ch]pp")) + sorted((root / folder).glob("*.[ch]")):
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                if SKIP_LINE.search(line):
                    continue
                for match in LITERAL.finditer(line):
                    text = match.group(1)
                    if interesting(text):
                        shown = text.split("##", 1)[0]
                        seen.setdefault(shown, f"{path.relative_to(root)}:{number}")
    for text, where in seen.items():
        print(f"{where}\t{text}")


if __name__ == "__main__":
    main()
