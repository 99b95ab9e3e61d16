#!/usr/bin/env bash
# The real launcher under Xvfb with cheat names mixing Latin, Japanese,
# Greek, Cyrillic, Arabic, Hebrew, Thai, Devanagari and emoji: the Cheats
# page, reached by a click, must draw them and keep running; the screenshot
# is kept to look at.
#   e2e_scripts.sh LAUNCHER MAKE_WORKSPACE STANDINS_DIR CHEAT_FILE ARTEFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
in_xvfb "$@"
launcher=$(realpath "$1") make_workspace=$(realpath "$2") standins=$(realpath "$3") cheats=$(realpath "$4") art=$5
new_workspace
cp "$cheats" "$ws/assets/cheats/DUSK-04172.cht"

start
wait_text NAV "Setup required" 30 first-frame
click_text NAV "Cheats"
# The Latin words around the other scripts are what OCR can read.
wait_text CONTENT "Max HP" 20 cheats-mixed-scripts
wait_text CONTENT "Gold" 20 cheats-mixed-scripts
kill -0 "$pid" || fail "the launcher ended while drawing the names"
stop
echo "PASS"
