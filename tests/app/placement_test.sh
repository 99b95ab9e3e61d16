#!/usr/bin/env bash
# The real launcher on one screen size and display scale under Xvfb: its
# window must lie whole on the screen, centred, and its footer must be
# readable in a screenshot.
#   placement_test.sh LAUNCHER MAKE_WORKSPACE STANDINS_DIR SCREEN SCALE WINDOW ARTEFACTS
# SCREEN and WINDOW are WIDTHxHEIGHT: the screen, and the window size wanted.
set -euo pipefail
if [ -z "${PLACEMENT_INSIDE_XVFB:-}" ]; then
  exec env PLACEMENT_INSIDE_XVFB=1 xvfb-run -a -s "-noreset -screen 0 ${4}x24" "$0" "$@"
fi
launcher=$(realpath "$1") make_workspace=$(realpath "$2") standins=$(realpath "$3")
screen=$4 scale=$5 window=$6 art=$7
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$art"
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
ws="$work/ws"
python3 "$make_workspace" "$ws" >/dev/null
. "$here/e2e_lib.sh"

IFS=x read -r sw sh <<<"$screen"
IFS=x read -r want_w want_h <<<"$window"
start SDL_VIDEO_X11_SCALING_FACTOR="$scale"

# The window is resized and moved after it first shows; wait for it to settle.
geometry() {
  xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}
deadline=$((SECONDS + 30))
while :; do
  read -r gx gy gw gh < <(geometry)
  [ "$gw" = "$want_w" ] && [ "$gh" = "$want_h" ] && [ $((2 * gx + gw - sw)) -ge -1 ] &&
    [ $((2 * gx + gw - sw)) -le 1 ] && [ $((2 * gy + gh - sh)) -ge -1 ] && [ $((2 * gy + gh - sh)) -le 1 ] && break
  [ $SECONDS -lt $deadline ] || fail "window at ${gx},${gy} size ${gw}x${gh} on a ${screen} screen; wanted ${window}, centred"
  sleep 0.2
done
echo "window at ${gx},${gy} size ${gw}x${gh} on a ${screen} screen at scale $scale"
[ "$gx" -ge 0 ] && [ "$gy" -ge 0 ] && [ $((gx + gw)) -le "$sw" ] && [ $((gy + gh)) -le "$sh" ] ||
  fail "the window reaches past the screen"

# The footer takes the bottom 88 points; its button must be read there.
WX=$gx WY=$gy
foot=$(awk -v s="$scale" 'BEGIN { printf "%d", 100 * s }')
FOOTER_NOW="0 $((gh - foot)) $gw $foot"
# OCR misreads the odd letter of the larger text a screen 800 high gets.
wait_text FOOTER_NOW "Save se" 30 "footer-${screen}-scale${scale}"
stop
