#!/usr/bin/env bash
# The real launcher under Xvfb with a named pipe in place of settings.toml and
# a game executable linked to /dev/zero (with a build marker, so the readiness
# check would hash it): the first frame must come, the footer must name the
# refused file and why, the build must count as not ready, and both files
# must still be what the player left.
#   e2e_hostile_files.sh LAUNCHER MAKE_WORKSPACE STANDINS_DIR ARTEFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
in_xvfb "$@"
launcher=$(realpath "$1") make_workspace=$(realpath "$2") standins=$(realpath "$3") art=$4
new_workspace
mkdir -p "$ws/build-release"
mkfifo "$ws/build-release/settings.toml"
ln -s /dev/zero "$ws/build-release/DuskmereGame"
printf '%064d\n' 0 > "$ws/.build-ready"

start
# The navigation is drawn only once a frame is; without a ready build the
# launcher opens on the Disc setup page.
wait_text NAV "Setup required" 30 first-frame
wait_text FOOTER "Cannot load preferences" 20 footer-preferences
# OCR reads the small font with a slip now and then ("settings. toml", "it 15 not").
wait_text FOOTER "settings\. ?toml: it .{1,2} not a" 20 footer-reason
wait_text FOOTER "regular( file)?$" 20 footer-reason # the line may break before "file"
stop

[ -p "$ws/build-release/settings.toml" ] || fail "the named pipe was replaced"
[ "$(readlink "$ws/build-release/DuskmereGame")" = /dev/zero ] || fail "the game link was changed"
[ -z "$(find "$ws" -name '*.corrupt-*')" ] || fail "a file that was never read was set aside as corrupt"
echo "PASS"
