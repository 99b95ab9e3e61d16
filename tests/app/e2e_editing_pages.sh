#!/usr/bin/env bash
# The real launcher under Xvfb, driven only by X input through the editing
# pages: rebind a key, pick a controller button, drag the volume to its end,
# choose a quality preset, tick a cheat and set its value, then "Save
# settings". The five files the game reads must then match EXPECTED byte for
# byte. Screenshots of every step stay in ARTEFACTS.
#   e2e_editing_pages.sh LAUNCHER MAKE_WORKSPACE STANDINS_DIR EXPECTED ARTEFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
in_xvfb "$@"
launcher=$(realpath "$1") make_workspace=$(realpath "$2") standins=$(realpath "$3") expected=$(realpath "$4") art=$5
new_workspace

# Turns the wheel over the content area until PHRASE shows there.
scroll_to() { # PHRASE
  for _ in $(seq 20); do
    locate CONTENT "$1" >/dev/null && return 0
    xdotool mousemove $((WX + 700)) $((WY + 400)) click 5 click 5
    sleep 0.3
  done
  fail "scrolled the page through without seeing \"$1\""
}

# Offsets below are from a label to the control it names, in the window at
# scale 1: key buttons, combos and sliders sit at fixed places beside or
# under their labels.
start
wait_text NAV "Setup required" 20 0-start

echo "== Controls: rebind a key, choose a controller button"
click_text NAV "Controls"
wait_text CONTENT "Move forward" 10 1-controls
click_text CONTENT "Move forward" 302 0 # its key button, now waiting for a key
xdotool key i
sleep 0.3
scroll_to "Controller bindings"
click_text CONTENT "Controller bindings" # the header opens the table
scroll_to "Cross"
at=$(wait_locate CONTENT "Cross") || fail "the Cross label went away"
read -r cx cy <<<"$at"
xdotool mousemove $((cx + 152)) $((cy + 38)) click 1 # the combo under the label
sleep 0.3
# Its list opens above or below the combo, in the combo's column.
POPUP="$((cx - WX - 30)) 60 340 560"
click_text POPUP "Back" # the pad button SDL calls "back", by its name on the pad
wait_text CONTENT "Back" 10 2-controller-button

echo "== Audio: drag the volume to its left end"
click_text NAV "Audio"
# The slider shows its value in its middle; pressing there grabs it.
at=$(wait_locate CONTENT "100%") || fail "no volume slider at 100%"
read -r vx vy <<<"$at"
xdotool mousemove "$vx" "$vy" mousedown 1
sleep 0.2
for x in 450 400 300 200; do xdotool mousemove "$x" "$vy"; sleep 0.1; done
xdotool mouseup 1
sleep 0.3
# OCR reads the slashed zero of "0%" poorly; the saved file says the rest.
read_text CONTENT "$art/3-audio.png" | grep -q "100%" && fail "the volume did not move"

echo "== Graphics: choose a quality preset"
click_text NAV "Graphics"
at=$(wait_locate CONTENT "Quality preset") || fail "no Quality preset combo"
read -r qx qy <<<"$at"
xdotool mousemove $((qx - 178)) "$qy" click 1
sleep 0.3
# OCR reads the list alone, not the page showing through it. The combo is as
# wide as "Original / performance" and ends just left of its label.
POPUP="$((qx - WX - 340)) $((qy - WY + 16)) 270 150"
click_text POPUP "High quality"
wait_text CONTENT "High quality" 10 4-graphics

echo "== Cheats: tick one and set its value"
click_text NAV "Cheats"
scroll_to "Lantern"
click_text CONTENT "Lantern" -62 0 # the tick box left of the name
click_text CONTENT "Lantern" -29 47 # its value field, shown once ticked
xdotool key ctrl+a
xdotool type --delay 20 "77"
xdotool key Return
sleep 0.3
click_text CONTENT "Lantern" 44 47 # and one step down with its minus button
wait_text CONTENT "76" 10 5-cheats

echo "== Save settings"
wait_text NAV "Unsaved changes" 5 6-before-save
click_text BOTTOM "Save settings"
wait_text FOOTER "Settings saved" 30 7-saved
read_text NAV | grep -q "Unsaved changes" && fail "still marked unsaved after saving"
stop

status=0
mkdir -p "$art/files"
for f in keybinds.ini input.ini settings.toml cheats_enabled.txt cheats_active.cht; do
  cp "$ws/build-release/$f" "$art/files/" 2>/dev/null || true
  if ! cmp -s "$expected/$f" "$ws/build-release/$f"; then
    echo "FAIL: build-release/$f differs from the expected file:"
    diff -u "$expected/$f" "$ws/build-release/$f" || true
    status=1
  fi
done
[ "$status" = 0 ] || exit 1
echo "end-to-end: the edits reached all five files; screenshots in $art"
