#!/usr/bin/env bash
# The display going away under a launcher with unsaved changes, as at an X
# logout: the server ends and Xlib ends every client at once, before any
# question could be answered. The changes are kept aside before the launcher
# ends, the player's files untouched, and the next start offers them back
# with the focus on "Restore them" and names what it brought back.
# Screenshots of every step stay in ARTEFACTS.
#   e2e_display_loss.sh LAUNCHER MAKE_WORKSPACE STANDINS_DIR ARTEFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
in_xvfb "$@"
launcher=$(realpath "$1") make_workspace=$(realpath "$2") standins=$(realpath "$3") art=$4
new_workspace
xvfb=""
WHOLE="0 0 960 700"
clean_more='[ -n "$xvfb" ] && kill -KILL "$xvfb" 2>/dev/null; true'

# Waits up to SECONDS for the launcher to end.
ended_within() { # SECONDS
  local deadline=$((SECONDS + $1))
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && return 1
  wait "$pid" || true
  pid=""
}

stores_sum() {
  (cd "$ws" && find build-release -maxdepth 1 -type f 2>/dev/null | sort &&
    cat build-release/*.toml build-release/*.ini build-release/*.txt 2>/dev/null || true) | sha256sum
}

echo "== a launcher with unsaved changes on a display that goes away"
home_display=$DISPLAY
# A server of its own, which the test ends under the launcher. It names its
# display once it accepts connections.
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 3>"$work/display" 2>/dev/null &
xvfb=$!
deadline=$((SECONDS + 30))
until [ -s "$work/display" ]; do
  [ $SECONDS -lt $deadline ] || fail "the second X server did not start"
  sleep 0.1
done
export DISPLAY=":$(cat "$work/display")"
before=$(stores_sum)
start
wait_text NAV "Setup required" 20 1-opened
click_text NAV "Controls"
wait_text CONTENT "Move forward" 10 1-controls
click_text CONTENT "Move forward" 302 0 # its key button, now waiting for a key
xdotool key i
wait_text NAV "Unsaved changes" 10 1-unsaved
kill -TERM "$xvfb"
wait "$xvfb" 2>/dev/null || true
xvfb=""
ended_within 20 || fail "the launcher outlived its display"
[ -f "$ws/.launcher-recovery/complete" ] || fail "no recovery was kept when the display went away"
[ "$(stores_sum)" = "$before" ] || fail "the player's files changed"

echo "== the next start offers them back; Return restores"
export DISPLAY=$home_display
start
wait_text WHOLE "Bring them back" 20 2-offered
xdotool windowfocus "$wid"
xdotool key Return
wait_text NAV "Unsaved changes" 10 2-restored
wait_text FOOTER "Brought back" 10 2-named
read_text FOOTER | grep -q "Move forward" || fail "the notice does not name the key brought back"
[ -e "$ws/.launcher-recovery" ] && fail "the recovery is still there after the restore"
[ "$(stores_sum)" = "$before" ] || fail "restoring wrote the player's files"
echo "end-to-end: all steps passed; screenshots in $art"
