#!/usr/bin/env bash
# The archive's desktop entry starts the demo of its own unpacked copy however
# it is opened: with its location as an absolute path, a path relative to the
# working folder, a bare file name, or through a symlink, as desktops fill in
# %k; and under GLib's `gio launch`, which leaves %k empty, through the record
# its copy's starter left on an earlier start, or else with a message saying
# what to do. The build is installed as the archive installs it, and the
# launcher swapped for a stand-in that notes which copy started it, so no
# window is needed (package_test.sh starts the real one).
#
#   archive_entry_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
name=duskmere-launcher-entry-test
applications=share/applications/duskmere-launcher.desktop
helper=libexec/duskmere-launcher

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
work=$(realpath "$work")
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR="$work/stage" DUSKMERE_RELOCATABLE_ENTRY=1 cmake --install "$build" --prefix "/$name" >"$work/install.log" ||
    { cat "$work/install.log"; fail "cmake --install failed"; }
if ! grep -q '^Exec=.*%k' "$work/stage/$name/$applications"; then
    echo "SKIPPED: this build's desktop entry names its own backend or workspace, not the demo's"; exit 77
fi
desktop-file-validate "$work/stage/$name/$applications" || fail "the archive's desktop entry does not validate"
cat >"$work/stage/$name/bin/duskmere-launcher" <<'STANDIN'
#!/bin/sh
# Notes the backend it was given, which names the copy; written whole, then renamed.
while [ $# -gt 0 ] && [ "$1" != --backend ]; do shift; done
echo "${2%/libexec/*}" >"$HOME/started.tmp" && mv "$HOME/started.tmp" "$HOME/started"
STANDIN

# Spaces, quotes and a dollar in the folder it is unpacked in.
copy="$work/un packed \$HOME 'q'/$name"
mkdir -p "${copy%/*}"
cp -a "$work/stage/$name" "$copy"
mkdir -p "$work/desk"
ln -s "$copy/$applications" "$work/desk/Duskmere.desktop"

home_count=0
new_home() {
    home_count=$((home_count + 1))
    HOME="$work/home-$home_count"
    mkdir -p "$HOME"
}
new_home

# Waits for the stand-in's note (a gio start runs apart from this shell) and
# checks it names COPY.
expect_start() { # WHAT COPY
    local i
    for i in $(seq 300); do
        [ -e "$HOME/started" ] && break
        sleep 0.1
    done
    [ -e "$HOME/started" ] || fail "$1: nothing started"
    [ "$(cat "$HOME/started")" = "$2" ] || fail "$1: started $(cat "$HOME/started"), not $2"
    rm "$HOME/started"
    echo "ok: $1"
}
# A desktop that fills %k with LOCATION (empty: leaves it empty), run in CWD.
desktop_start() { # CWD ENTRY LOCATION
    local args
    mapfile -d '' args < <(python3 "$here/desktop_exec.py" "$2" "$3")
    (cd "$1" && env -u XDG_DATA_HOME HOME="$HOME" "${args[@]}")
}

# A desktop that fills in %k, in each form GLib passes it on as.
while IFS='|' read -r what cwd entry location; do
    desktop_start "$cwd" "$entry" "$location" >"$work/out" 2>&1 || { cat "$work/out"; fail "$what: the entry's command failed"; }
    expect_start "$what" "$copy"
done <<CASES
absolute path|$work|$copy/$applications|$copy/$applications
relative path|${copy%/*}|$copy/$applications|$name/$applications
bare file name|${copy}/share/applications|$copy/$applications|duskmere-launcher.desktop
symlink elsewhere|$work|$work/desk/Duskmere.desktop|$work/desk/Duskmere.desktop
symlink by bare name|$work/desk|$work/desk/Duskmere.desktop|Duskmere.desktop
CASES
[ "$(readlink "$HOME/.local/share/duskmere-launcher/unpacked/$name")" = "$copy/$helper/start-demo" ] ||
    fail "the starter did not record its copy"

# No location and no record: a message, and nothing starts.
no_location() { # WHAT
    local status=0
    new_home
    desktop_start "$work" "$copy/$applications" "" >"$work/out" 2>&1 || status=$?
    [ "$status" != 0 ] || fail "$1: exit status 0 without a location"
    grep -q "started without its own location" "$work/out" || { cat "$work/out"; fail "$1: no message"; }
    grep -q "run $helper/start-demo in the unpacked folder once" "$work/out" || fail "$1: the message does not say what to do"
    [ ! -e "$HOME/started" ] || fail "$1: something started"
    echo "ok: $1"
}
no_location "no location, first start"

# Moved after its last start: the record points nowhere.
desktop_start "$work" "$copy/$applications" "$copy/$applications" >/dev/null
expect_start "start before moving" "$copy"
moved="$work/moved/$name"
mkdir -p "${moved%/*}"
mv "$copy" "$moved"
ln -sfn "$moved/$applications" "$work/desk/Duskmere.desktop"
status=0
desktop_start "$work" "$moved/$applications" "" >"$work/out" 2>&1 || status=$?
[ "$status" != 0 ] && grep -q "started without its own location" "$work/out" || fail "moved copy: no message"
[ ! -e "$HOME/started" ] || fail "moved copy: something started"
echo "ok: moved copy, record points nowhere"
# Its next start with a location records the new place.
desktop_start "$work" "$moved/$applications" "$moved/$applications" >/dev/null
expect_start "moved copy, started by path" "$moved"
desktop_start "$work" "$moved/$applications" "" >/dev/null
expect_start "moved copy, no location after a start" "$moved"

# The record follows XDG_DATA_HOME as the demo workspace does.
new_home
(cd "$work" && XDG_DATA_HOME="$HOME/data" HOME="$HOME" "$moved/$helper/start-demo")
expect_start "start from a terminal" "$moved"
[ -L "$HOME/data/duskmere-launcher/unpacked/$name" ] || fail "the record is not under XDG_DATA_HOME"
mapfile -d '' args < <(python3 "$here/desktop_exec.py" "$moved/$applications" "")
(cd "$work" && XDG_DATA_HOME="$HOME/data" HOME="$HOME" "${args[@]}")
expect_start "no location, record under XDG_DATA_HOME" "$moved"

# The real gio launch, in the forms a player may use.
if ! command -v gio >/dev/null; then
    echo "SKIPPED the gio cases: gio is missing (Debian's libglib2.0-bin)"
    exit 0
fi
gio_launch() { # CWD FILE
    (cd "$1" && env -u XDG_DATA_HOME HOME="$HOME" gio launch "$2")
}
new_home
gio_launch "$moved/share/applications" duskmere-launcher.desktop 2>"$work/gio.err" || true
for i in $(seq 300); do
    grep -q "started without its own location" "$work/gio.err" && break
    sleep 0.1
done
grep -q "started without its own location" "$work/gio.err" || { cat "$work/gio.err"; fail "gio, first start: no message"; }
[ ! -e "$HOME/started" ] || fail "gio, first start: something started"
echo "ok: gio launch, first start"
env -u XDG_DATA_HOME "$moved/$helper/start-demo"
expect_start "start from a terminal" "$moved"
mkdir -p "$HOME/.local/share/applications"
cp "$moved/$applications" "$HOME/.local/share/applications/"
while IFS='|' read -r what cwd file; do
    gio_launch "$cwd" "$file" || fail "$what: gio launch failed"
    expect_start "$what" "$moved"
done <<CASES
gio launch, absolute path|$work|$moved/$applications
gio launch, relative path|$moved|$applications
gio launch, symlink|$work/desk|Duskmere.desktop
gio launch, copy in the player's applications|$work|$HOME/.local/share/applications/duskmere-launcher.desktop
CASES
