#!/usr/bin/env python3
"""Fails when a text marked in the sources has no usable entry in a shipped
catalogue, so no player sees English in the middle of their language.

    check_catalogues.py TEMPLATE.pot CATALOGUE.po...

An entry is usable when it is present, translated (every plural form) and
not fuzzy (msgfmt leaves fuzzy entries out), and when its translation holds
the same format directives as the source text: a missing %s would print
garbage or crash. Entries the template no longer has are harmless. Each
catalogue must also pass msgfmt --check.
"""
import collections
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from po_file import DIRECTIVE, read_entries  # noqa: E402


def entries(path):
    """(context, msgid) -> (msgid_plural or None, [msgstr...], fuzzy)"""
    found = {}
    for entry in read_entries(path):
        if entry.get("msgid", "") != "":
            strings = [v for k, v in sorted(entry.items()) if k.startswith("msgstr")]
            found[(entry.get("msgctxt"), entry["msgid"])] = (entry.get("msgid_plural"), strings,
                                                            "fuzzy" in entry["flags"])
    return found


def directives(text):
    return collections.Counter(m.group(0) for m in DIRECTIVE.finditer(text) if m.group(0) != "%%")


def check(template, catalogue):
    problems = []
    have = entries(catalogue)
    name = os.path.basename(catalogue)
    for key, (plural, _, _) in entries(template).items():
        shown = key[1] if key[0] is None else f"{key[0]}|{key[1]}"
        if key not in have:
            problems.append(f'{name}: no entry for "{shown}"')
            continue
        _, strings, fuzzy = have[key]
        if fuzzy:
            problems.append(f'{name}: the entry for "{shown}" is fuzzy, so it is not used')
        elif not strings or any(s == "" for s in strings):
            problems.append(f'{name}: "{shown}" is not translated')
        else:
            wanted = directives(plural if plural else key[1])
            for s in strings:
                # A plural form may leave the count out ("one cheat"); nothing may be added.
                bad = directives(s) - wanted if plural else directives(s) != wanted
                if bad:
                    problems.append(f'{name}: "{shown}" has other format directives in "{s}"')
    result = subprocess.run(["msgfmt", "--check", "--output-file=/dev/null", catalogue],
                            capture_output=True, text=True)
    if result.returncode != 0:
        problems.append(f"{name}: msgfmt --check fails:\n{result.stderr.strip()}")
    return problems


def main():
    template, catalogues = sys.argv[1], sys.argv[2:]
    problems = [p for catalogue in catalogues for p in check(template, catalogue)]
    for p in problems:
        print(p)
    if not problems:
        print(f"{len(catalogues)} catalogues have every marked text of {os.path.basename(template)}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
