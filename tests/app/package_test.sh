#!/usr/bin/env bash
# Builds the packages with cpack, checks the .deb with lintian, installs it on
# this machine with apt, starts the installed launcher through its desktop
# entry under Xvfb, purges it again and checks that the machine's packages
# are as they were. The .tar.gz is unpacked somewhere else and its demo
# started through its own desktop entry from there, to show that it runs
# wherever it is unpacked, and then once more with GLib's `gio launch`, which
# gives the entry no location of its own. Before that, what the packages carry: the MIT
# licence, the catalogues, the recommended helpers and fonts, one top-level
# folder in the archive, and no ldconfig call for the private library folder.
#
#   package_test.sh BUILD_DIR ARTEFACTS
#
# Needs root (apt) and changes nothing that it does not undo; exits 77
# (skipped) without root or where the package is already installed.
set -euo pipefail
build=$(realpath "$1") art=$2
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
name=duskmere-launcher

for tool in cpack lintian apt-get dpkg-query desktop-file-validate xvfb-run xdotool import flock; do
    command -v $tool >/dev/null || { echo "$tool is missing (scripts/bootstrap.sh installs it)"; exit 1; }
done
if [ "$(id -u)" != 0 ]; then
    echo "SKIPPED: installing the package with apt needs root"; exit 77
fi
mkdir -p "$art"
work=$(mktemp -d)
installed=""
cleanup() {
    [ -z "$installed" ] || apt-get purge -y -qq -o DPkg::Lock::Timeout=300 $name >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
. "$here/e2e_lib.sh"

# Other checkouts on this machine may run this test too: one at a time.
exec 9>/tmp/duskmere-package-test.lock
flock -w 600 9 || fail "another package test holds the lock"
if dpkg-query -W -f '${Status}' $name 2>/dev/null | grep -q installed; then
    echo "SKIPPED: $name is already installed here; this test would remove it"; exit 77
fi

echo "== cpack"
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/*.deb) tgz=$(ls "$work"/out/*.tar.gz)
dpkg-deb -f "$deb" Depends

echo "== contents"
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Recommends: $recommends"
for wanted in zenity fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji; do
    [[ ", $recommends," == *", $wanted,"* ]] || fail "the package does not recommend $wanted"
done
dpkg-deb -e "$deb" "$work/control"
if grep -rl ldconfig "$work/control"; then fail "a maintainer script or trigger calls ldconfig"; fi
dpkg-deb -c "$deb" | awk '{ print $NF }' >"$work/deb-files"
while read -r lang; do
    grep -qx "./usr/share/locale/$lang/LC_MESSAGES/$name.mo" "$work/deb-files" ||
        fail "the package has no $lang catalogue"
done <"$source_dir/po/LINGUAS"
! grep -q '/qps/' "$work/deb-files" || fail "the package ships the test pseudo-language"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/$name/copyright >"$work/copyright"
# The stand-alone Expat paragraph says what LICENSE says, and the launcher's
# own files are under it.
python3 - "$work/copyright" "$source_dir/LICENSE" <<'PY' || fail "packaging/copyright and LICENSE disagree"
import re, sys
copyright, licence = (open(p, encoding="utf-8").read() for p in sys.argv[1:])
paragraphs = copyright.split("\n\n")
assert any(p.startswith("Files: *\n") and "\nLicense: Expat" in p for p in paragraphs), "Files: * is not Expat"
expat = [p for p in paragraphs if p.startswith("License: Expat\n")]
assert len(expat) == 1, "no stand-alone Expat paragraph"
text = "\n".join("" if l == " ." else l[1:] for l in expat[0].rstrip("\n").split("\n")[1:])
assert "Copyright (c) 2026 The Duskmere launcher developers" in licence
assert licence.rstrip("\n").endswith(text), "the Expat text differs from LICENSE"
for name in ("License: Zlib", "FreeType License (FTL)", "uses it under the FTL", "LGPL version 2.1 or later"):
    assert re.search(re.escape(name).replace("\\ ", "\\s+"), copyright), name + " is not stated"
PY
tops=$(tar -tzf "$tgz" | sed 's|^\./||' | cut -d/ -f1 | sort -u)
[ "$(wc -l <<<"$tops")" = 1 ] || fail "the archive unpacks into more than one folder: $(echo $tops)"
echo "the archive unpacks into $tops/"

echo "== lintian"
status=0
lintian --no-cfg --fail-on error "$deb" >"$work/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges' "$work/lintian.log" || true
[ "$status" = 0 ] || fail "lintian reports errors"

echo "== apt install"
dpkg-query -W -f '${Package} ${Version} ${Status}\n' | sort >"$work/before"
# apt would fetch what is missing; here everything must already be present,
# or the purge below could not leave the machine as it was.
apt-get install -s "$deb" >"$work/simulate" 2>&1 || { cat "$work/simulate"; fail "apt cannot install the package"; }
others=$(awk '$1 == "Inst" && $2 != "'$name'" { print $2 }' "$work/simulate")
[ -z "$others" ] || fail "the package would also install: $others (install them first: apt-get install $others)"
installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=300 "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt install failed"; }
dpkg-query -L $name >"$work/files"
entry=/usr/share/applications/$name.desktop
desktop-file-validate "$entry" || fail "the installed desktop entry does not validate"

echo "== start through the desktop entry, and from the unpacked archive"
mapfile -d '' args < <(python3 "$here/desktop_exec.py" "$entry")
printf '[%s] ' "${args[@]}"; echo
mkdir -p "$work/unpacked/some where"
tar -xzf "$tgz" -C "$work/unpacked/some where"
archive_entry="$work/unpacked/some where/$tops/share/applications/$name.desktop"
desktop-file-validate "$archive_entry" || fail "the archive's desktop entry does not validate"
mapfile -d '' relocated < <(python3 "$here/desktop_exec.py" "$archive_entry")
printf '[%s] ' "${relocated[@]}"; echo
printf '%s\0' "${args[@]}" >"$work/entry-args"
printf '%s\0' "${relocated[@]}" >"$work/archive-args"
printf '%s\0' gio launch "$archive_entry" >"$work/gio-args"

cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
work=$1 here=$2 art=$3
. "$here/e2e_lib.sh"
runs="entry archive"
if command -v gio >/dev/null; then
    runs+=" gio"
else
    echo "SKIPPED the gio launch run: gio is missing (Debian's libglib2.0-bin)"
fi
for run in $runs; do
    mapfile -d '' args <"$work/$run-args"
    # A player of their own: the demo workspace goes into this home. gio
    # starts the archive's entry as the same player, after the start above.
    home="$work/home-${run/gio/archive}"
    mkdir -p "$home"
    env -u XDG_DATA_HOME HOME="$home" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "${args[@]}" \
        >"$work/$run.log" 2>&1 &
    pid=$!
    wid=$(wait_window 60 --name '^Duskmere$') || { cat "$work/$run.log"; fail "$run: no launcher window"; }
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    WX=$X WY=$Y
    wait_text NAV "Setup required" 30 "package-$run"
    [ -r "$home/.local/share/duskmere-launcher/demo-workspace/game.toml" ] ||
        fail "$run: the demo workspace was not made in the player's home"
    if [ "$run" = gio ]; then
        # gio has returned; the launcher it started is no child of this shell.
        wait "$pid" || { cat "$work/$run.log"; fail "gio launch failed"; }
        pid=$(xdotool getwindowpid "$wid")
        kill -TERM "$pid"
        for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        ! kill -0 "$pid" 2>/dev/null || fail "gio: the launcher did not close"
        pid=""
        echo "gio: the archive's entry opened the window through gio launch, and it closed"
        continue
    fi
    stop
    echo "$run: the window opened on the player's demo workspace and closed with status 0"
done
INSIDE
# A 1024-high screen keeps the desktop text size, which the text recognition reads reliably.
xvfb-run -a -s "-noreset -screen 0 1280x1024x24" bash "$work/inside.sh" "$work" "$here" "$art"

echo "== apt purge"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=300 $name >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt purge failed"; }
installed=""
dpkg-query -W -f '${Package} ${Version} ${Status}\n' | sort >"$work/after"
diff "$work/before" "$work/after" || fail "the machine's packages differ after the purge"
left=""
while read -r path; do
    # Shared folders such as /usr/share/icons stay; the package's own go.
    if [ -f "$path" ] || [ -L "$path" ] || { [ -d "$path" ] && [[ $path == */$name* ]]; }; then
        left+=" $path"
    fi
done <"$work/files"
[ -z "$left" ] || fail "left behind:$left"
echo "installed, started and purged; nothing left behind"
