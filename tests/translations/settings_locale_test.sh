#!/usr/bin/env bash
# settings.toml saved by a start under a German desktop, whose locale writes
# decimal commas, is byte for byte the one saved under "C": the game reads it.
#
#   settings_locale_test.sh PROBE
set -euo pipefail
probe=$1
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
    echo "SKIPPED: the de_DE.UTF-8 locale is not generated (scripts/bootstrap.sh makes it)"; exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c" "$work/de"
env -i PATH="$PATH" LC_ALL=C "$probe" save "$work/c"
env -i PATH="$PATH" LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 "$probe" save "$work/de"
file=build-release/settings.toml
grep -qE '= [0-9]+\.[0-9]*[1-9]' "$work/c/$file" || { cat "$work/c/$file"; echo "FAIL: no fraction in the C save to compare"; exit 1; }
cmp "$work/c/$file" "$work/de/$file" || { diff "$work/c/$file" "$work/de/$file"; echo "FAIL: the German save differs"; exit 1; }
echo "settings.toml under de_DE.UTF-8 is byte for byte the one under C"
