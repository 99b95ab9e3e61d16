#!/usr/bin/env bash
# The real launcher under Xvfb: each disc image or odd file typed into the
# Disc setup page gets its line under the field, read back with OCR; a
# refused disc or BIOS keeps setup from starting, and the demo disc reads
# ready. Screenshots of every line stay in ARTEFACTS.
#   e2e_disc_check.sh LAUNCHER MAKE_WORKSPACE STANDINS_DIR ARTEFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
in_xvfb "$@"
launcher=$(realpath "$1") make_workspace=$(realpath "$2") standins=$(realpath "$3") art=$4
new_workspace
fixtures="$work/fixtures"
mkdir -p "$fixtures"
python3 "$here/disc_fixtures.py" "$(dirname "$make_workspace")" "$fixtures" >"$work/table.txt"

# Replaces the field's text with PATH, as a player types it.
type_into() { # LABEL PATH
  click_text CONTENT "$1" 150 36 # the field under its label
  # Held apart, so that the control key is down when the A arrives however
  # the events are batched.
  xdotool keydown ctrl key a keyup ctrl
  xdotool type --delay 5 "$2"
}

start
wait_text NAV "Setup required" 20 0-start

n=0
while IFS=$'\t' read -r name path phrase; do
  n=$((n + 1))
  echo "== $name"
  type_into "Disc image" "$path"
  wait_text CONTENT "$phrase" 30 "$n-$(tr ' ' '-' <<<"$name")"
done <"$work/table.txt"

echo "== a refused disc cannot start a setup"
type_into "Disc image" "$fixtures/empty.bin"
wait_text CONTENT "Setup cannot start" 30 refused-hint
click_text CONTENT "Install game"

echo "== the demo disc is ready, and a wrong BIOS holds the install back"
# Typed after the click: had a setup started, the page would be inert now.
type_into "Disc image" "$ws/disc/Duskmere (Demo).bin"
wait_text CONTENT "ready to install" 30 demo-ready
[ ! -e "$ws/launcher-actions.log" ] || fail "a refused disc started a setup"
head -c $((513 * 1024)) /dev/zero >"$fixtures/bios.bin"
type_into "BIOS" "$fixtures/bios.bin"
# OCR reads the 5 of "512" as S or $ now and then; the size is read well.
wait_text CONTENT "BIOS is .12 KiB; this file is 525,312 bytes" 30 bios-refused
click_text CONTENT "Install game"
type_into "BIOS" ""
xdotool key BackSpace
wait_gone CONTENT "Setup cannot start" 30 bios-cleared
[ ! -e "$ws/launcher-actions.log" ] || fail "a refused BIOS started a setup"
stop
echo "PASS"
