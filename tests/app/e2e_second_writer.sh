#!/usr/bin/env bash
# Two writers on one workspace, with the real launcher under Xvfb:
# - a second launcher on a workspace that one already holds opens with the
#   notice and writes nothing, not even on its way out;
# - a binding an editor wrote while the first launcher ran survives that
#   launcher's save of a change of its own;
# - once the first launcher is killed outright, a new one takes the workspace.
#   e2e_second_writer.sh LAUNCHER MAKE_WORKSPACE STANDINS_DIR ARTEFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
in_xvfb "$@"
launcher=$(realpath "$1") make_workspace=$(realpath "$2") standins=$(realpath "$3") art=$4
new_workspace
clean_more='if [ -n "${first:-}" ]; then kill -KILL "$first" 2>/dev/null || true; fi'

snapshot() { (cd "$ws" && find . -path ./launcher-process.log -prune -o -type f -print0 | sort -z | xargs -0 sha256sum); }

echo "== the first launcher holds the workspace"
start
first=$pid
wait_text NAV "Setup required" 60 0-first
before=$(snapshot)

echo "== a second launcher: the notice, nothing written"
start
wait_text FOOTER "open in another launcher" 60 1-second
kill -TERM "$pid"
wait "$pid" || fail "the second launcher exited with status $?"
pid=""
[ "$(snapshot)" = "$before" ] || fail "the second launcher changed the workspace"

echo "== an editor's binding survives the first launcher's save"
pid=$first
wid=$(wait_window 20 --name '^Duskmere$') || fail "the first window went away"
xdotool windowfocus --sync "$wid"
eval "$(xdotool getwindowgeometry --shell "$wid")"
WX=$X WY=$Y
mkdir -p "$ws/build-release"
printf '[mapping]\ncircle = rightx+\n' >"$ws/build-release/input.ini"
click_text NAV "Controls"
wait_text CONTENT "Move forward" 20 2-controls
click_text CONTENT "Move forward" 302 0 # its key button, now waiting for a key
xdotool key i
sleep 0.3
click_text BOTTOM "Save settings"
wait_text FOOTER "Settings saved" 30 3-saved
grep -qx 'circle = rightx+' "$ws/build-release/input.ini" || fail "the editor's binding was reverted: $(cat "$ws/build-release/input.ini")"
grep -Eq '^up = I(, Up)?$' "$ws/build-release/keybinds.ini" || fail "the player's key was not saved"

echo "== a killed launcher's lock never blocks"
kill -KILL "$first"
wait "$first" 2>/dev/null || true
first=""
start
wait_text NAV "Setup required" 60 4-after-kill
read_text FOOTER | grep -q "another launcher" && fail "the lock of a killed launcher still blocks"
stop
echo "PASS"
