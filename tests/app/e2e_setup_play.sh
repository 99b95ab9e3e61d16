#!/usr/bin/env bash
# The real launcher under Xvfb, driven only by X input: install the demo game
# from its disc image, play it, refuse a changed executable, and show a
# failing setup chosen through the real file dialog. The window is read back
# with OCR; screenshots of every step stay in ARTEFACTS.
#   e2e_setup_play.sh LAUNCHER MAKE_WORKSPACE STANDINS_DIR ARTEFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
in_xvfb "$@"
launcher=$(realpath "$1") make_workspace=$(realpath "$2") standins=$(realpath "$3") art=$4
clean_more='pkill -f zenity 2>/dev/null || true'
new_workspace
disc="$ws/disc/Duskmere (Demo).bin"

echo "== install from the typed disc path, then play"
start
wait_text NAV "Setup required" 20 1-before-setup
read_text CONTENT | grep -q "Disc image" || fail "not opened on Disc setup"
click_text CONTENT "Disc image" 150 36 # the field under its label
xdotool type --delay 15 "$disc"
click_text CONTENT "Install game"
# Reading the screen is slower than the stand-in's steps, so take the
# screenshots now and read them afterwards.
for i in $(seq -w 1 40); do import -window root "$work/during-$i.png"; sleep 0.1; done
wait_text FOOTER "Disc setup complete" 90 3-after-setup
stage=""
for shot in "$work"/during-*.png; do
  if python3 "$here/screen_text.py" text "$shot" $(region FOOTER) | grep -Eq "[0-9] ?/ ?6"; then
    stage=$shot; break
  fi
done
[ -n "$stage" ] || fail "no screenshot during setup shows a progress stage in the footer"
cp "$stage" "$art/2-during-setup.png"
echo "progress stage seen: $(python3 "$here/screen_text.py" text "$stage" $(region FOOTER) | head -n1)"
wait_text NAV "Game installed" 10 3-after-setup-nav
read_text CONTENT | grep -q "Rebuild game" || fail "the button does not read Rebuild game"

click_text NAV "Play"
wait_text CONTENT "Play game" 10 4-play-page
click_text CONTENT "Play game"
wait_text FOOTER "Game closed. Ready to play." 60 5-after-play
report="$ws/standin-game-report.txt"
[ -f "$report" ] || fail "the game wrote no report"
grep -qx "arg\[0\]=$ws/build-release/DuskmereGame" "$report" || fail "program path: $(grep 'arg\[0\]' "$report")"
grep -qx "arg\[1\]=--no-launcher" "$report" || fail "second argument"
grep -qx "arg\[2\]=--game" "$report" || fail "third argument"
grep -qx "arg\[3\]=$ws/game.toml" "$report" || fail "game.toml argument"
grep -qx "cwd=$ws" "$report" || fail "working directory: $(grep cwd= "$report")"
[ "$(grep -c '^env [A-Z_]*=' "$report")" = 20 ] || fail "not all 20 game variables were set: $(grep unset "$report")"
[ -f "$ws/build-release/settings.toml" ] || fail "play did not save the settings"

echo "== a changed executable refuses to play"
rm -f "$report"
printf 'x' >> "$ws/build-release/DuskmereGame"
click_text CONTENT "Play game"
wait_text FOOTER "missing or changed" 30 6-changed-build
[ ! -e "$report" ] || fail "the changed game was started"
stop

echo "== a failing setup, its disc chosen in the file dialog"
start DUSKMERE_STANDIN_FAIL_AT=3 DUSKMERE_STANDIN_FAST=1
wait_text NAV "Setup required" 20 7-reopened
click_text CONTENT "Browse"
wait_window 20 --class zenity >/dev/null || fail "no file dialog"
sleep 1
zenity_wid=$(wait_window 5 --class zenity) || fail "the file dialog went away"
xdotool windowfocus --sync "$zenity_wid"
xdotool key ctrl+l
sleep 0.3
xdotool type --delay 15 "$disc"
sleep 0.3
xdotool key Return
deadline=$((SECONDS + 20))
while wait_window 1 --class zenity >/dev/null; do
  [ $SECONDS -lt $deadline ] || fail "the file dialog did not close"
  sleep 0.2
done
wait_text CONTENT "Install game" 20 8-disc-chosen
click_text CONTENT "Install game"
wait_text FOOTER "Setup details:" 60 9-failed-setup
text=$(read_text FOOTER)
grep -q "Process exited with code 1" <<<"$text" || fail "no exit code in: $text"
grep -q "auncher-actions" <<<"$text" || fail "no pointer to launcher-actions.log in: $text"
stop
echo "end-to-end: all steps passed; screenshots in $art"
