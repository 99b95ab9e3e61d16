#!/usr/bin/env bash
# A stale launcher and cheats imported elsewhere, with the real launcher under
# Xvfb. While it runs, another writer that took no lock (an older launcher,
# or one on a file system that drops locks) imports a cheat file and ticks a
# cheat. The stale launcher then saves a key of its own: the imported file
# and the ticked cheat stay as they are, and its Cheats page shows them.
#   e2e_imported_cheats.sh LAUNCHER MAKE_WORKSPACE STANDINS_DIR CHEAT_FILE ARTEFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
in_xvfb "$@"
launcher=$(realpath "$1") make_workspace=$(realpath "$2") standins=$(realpath "$3") cheat_file=$(realpath "$4") art=$5
new_workspace
release="$ws/build-release"

echo "== the stale launcher loads the built-in cheats"
start
wait_text NAV "Setup required" 60 0-opened

echo "== another writer imports a cheat file and ticks one of its cheats"
mkdir -p "$release"
cp "$cheat_file" "$release/cheats.cht.tmp" && mv "$release/cheats.cht.tmp" "$release/cheats.cht"
printf 'Gold rush\n' >"$release/cheats_enabled.txt.tmp" && mv "$release/cheats_enabled.txt.tmp" "$release/cheats_enabled.txt"

echo "== the stale launcher saves a key of its own"
click_text NAV "Controls"
wait_text CONTENT "Move forward" 20 1-controls
click_text CONTENT "Move forward" 302 0 # its key button, now waiting for a key
xdotool key i
wait_text NAV "Unsaved changes" 10 2-unsaved
click_text BOTTOM "Save settings"
wait_text FOOTER "Settings saved" 30 3-saved
cmp -s "$cheat_file" "$release/cheats.cht" || fail "the imported cheat file was changed or removed"
[ "$(cat "$release/cheats_enabled.txt" 2>/dev/null)" = "Gold rush" ] ||
  fail "the ticked cheat was lost: $(cat "$release/cheats_enabled.txt" 2>&1)"
grep -Eq '^up = I(, Up)?$' "$release/keybinds.ini" || fail "the player's key was not saved"

echo "== its Cheats page now shows what the files hold"
click_text NAV "Cheats"
wait_text CONTENT "Lantern never dims" 20 4-cheats
stop
[ "$(cat "$release/cheats_enabled.txt" 2>/dev/null)" = "Gold rush" ] || fail "closing changed the ticked cheats"
echo "PASS"
