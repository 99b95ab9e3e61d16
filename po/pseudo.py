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
import re
import sys

ACCENTED = dict(zip(
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
    "àƀçđéƒĝĥîĵķĺɱñöþǫŕšţûṽŵẋýžÀƁÇĐÉƑĜĤÎĴĶĹṀÑÖÞǪŔŠŢÛṼŴẊÝŽ"))
DIRECTIVE = re.compile(r"%(\d+\$)?[-+ #0']*(\d+|\*)?(\.(\d+|\*))?(hh|h|ll|l|L|z|j|t)?[diouxXeEfFgGaAcspn%]")
ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "r": "\r", "a": "\a"}


def unquote(line):
    body, out, i = line[line.index('"') + 1:line.rindex('"')], "", 0
    while i < len(body):
        if body[i] == "\\":
            out += ESCAPES.get(body[i + 1], body[i + 1])
            i += 2
        else:
            out += body[i]
            i += 1
    return out


def quote(text):
    text = text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t")
    lines = text.split("\n")
    if len(lines) == 1:
        return '"%s"' % lines[0]
    parts = [line + "\\n" for line in lines[:-1]] + ([lines[-1]] if lines[-1] else [])
    return '""\n' + "\n".join('"%s"' % p for p in parts)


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


def entries(lines):
    entry, key = {}, None
    for line in lines + [""]:
        line = line.rstrip("\n")
        if not line.strip():
            if entry:
                yield entry
            entry, key = {}, None
        elif line.startswith("#"):
            continue
        elif line.startswith('"'):
            entry[key] += unquote(line)
        else:
            key = line.split(" ", 1)[0]
            entry[key] = unquote(line)


def main():
    template, output = sys.argv[1], sys.argv[2]
    with open(template, encoding="utf-8") as f:
        found = list(entries(f.readlines()))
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
