#!/usr/bin/env python3
"""Writes a pseudo-language catalogue for a gettext template: every text
accented and lengthened by 40 per cent, between brackets, so that a screen
in it shows at once a text that is cut (a bracket missing), one that was
never marked (no accents) and one that has no room for a longer language.

    pseudo.py TEMPLATE.pot OUTPUT.po

Format directives (%s, %1$d, %.1f, %%) and ImGui's hidden "##" identifiers
stay as they are, so the catalogue passes msgfmt --check.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from po_file import DIRECTIVE, quote, read_entries  # noqa: E402

ACCENTED = dict(zip(
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
    "àƀçđéƒĝĥîĵķĺɱñöþǫŕšţûṽŵẋýžÀƁÇĐÉƑĜĤÎĴĶĹṀÑÖÞǪŔŠŢÛṼŴẊÝŽ"))
def pseudo(text):
    if not text:
        return text
    shown, hidden = text, ""
    if "##" in text:
        at = text.index("##")
        shown, hidden = text[:at], text[at:]
    out, i, visible = "", 0, 0
    while i < len(shown):
        match = DIRECTIVE.match(shown, i)
        if match:
            out += match.group(0)
            i = match.end()
            visible += 1
            continue
        out += ACCENTED.get(shown[i], shown[i])
        i += 1
        visible += 1
    if not visible:
        return text
    extra = max(0, math.ceil(visible * 1.4) - visible - 2)
    trailing = len(out) - len(out.rstrip("\n"))
    core = out.rstrip("\n")
    return "[" + core + ("·" * extra) + "]" + "\n" * trailing + hidden


def main():
    template, output = sys.argv[1], sys.argv[2]
    found = read_entries(template)
    out = ['msgid ""', 'msgstr ""', '"Project-Id-Version: duskmere-launcher\\n"',
           '"PO-Revision-Date: 2026-01-01 00:00+0000\\n"', '"Last-Translator: pseudo.py\\n"',
           '"Language-Team: none\\n"', '"Language: qps\\n"', '"MIME-Version: 1.0\\n"',
           '"Content-Type: text/plain; charset=UTF-8\\n"', '"Content-Transfer-Encoding: 8bit\\n"',
           '"Plural-Forms: nplurals=2; plural=(n != 1);\\n"', ""]
    for entry in found:
        if entry.get("msgid", "") == "":
            continue
        if "msgctxt" in entry:
            out.append("msgctxt " + quote(entry["msgctxt"]))
        out.append("msgid " + quote(entry["msgid"]))
        if "msgid_plural" in entry:
            out.append("msgid_plural " + quote(entry["msgid_plural"]))
            out.append("msgstr[0] " + quote(pseudo(entry["msgid"])))
            out.append("msgstr[1] " + quote(pseudo(entry["msgid_plural"])))
        else:
            out.append("msgstr " + quote(pseudo(entry["msgid"])))
        out.append("")
    with open(output + ".tmp", "w", encoding="utf-8") as f:
        f.write("\n".join(out))
    os.replace(output + ".tmp", output)


if __name__ == "__main__":
    main()
