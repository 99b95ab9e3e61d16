"""Reading and writing gettext catalogues, as far as the build's scripts
need it: the entries of a .po or .pot file, and the quoting of a text."""
import re

# A printf directive, as msgfmt --check compares them between a text and its translation.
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


def read_entries(path):
    """The entries of a catalogue in their order, each a dict of its keywords
    (msgctxt, msgid, msgid_plural, msgstr, msgstr[N]) and "flags", the set of
    its "#," flags. The header is an entry too, with an empty msgid."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines() + [""]
    found, entry, flags, key = [], {}, set(), None
    for line in lines:
        if not line.strip():
            if entry:
                entry["flags"] = flags
                found.append(entry)
            entry, flags, key = {}, set(), None
        elif line.startswith("#,"):
            flags.update(flag.strip() for flag in line[2:].split(","))
        elif line.startswith("#"):
            continue
        elif line.startswith('"'):
            entry[key] += unquote(line)
        else:
            key = line.split(" ", 1)[0]
            entry[key] = unquote(line)
    return found
