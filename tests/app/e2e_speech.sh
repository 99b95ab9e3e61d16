#!/usr/bin/env bash
# The real launcher heard through a real speech-dispatcher whose only voice
# writes what it is given to a file: speech turned on by Ctrl+Alt+S, a page
# changed, the focus moved by keyboard, a setting ticked and saved, the
# launcher started again (speech stays on) and speech turned off. What was
# said is compared, line by line in order, with what a player must hear.
# Skipped (77) where speech-dispatcher cannot start.
#   e2e_speech.sh LAUNCHER MAKE_WORKSPACE STANDINS_DIR ARTEFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
in_xvfb "$@"
launcher=$(realpath "$1") make_workspace=$(realpath "$2") standins=$(realpath "$3") art=$4
new_workspace

command -v speech-dispatcher >/dev/null || { echo "SKIP: speech-dispatcher is not installed"; exit 77; }
sd="$work/sd"
mkdir -p "$sd/conf/modules" "$sd/run"
spoken="$sd/spoken.txt"
: > "$spoken"
cat > "$sd/conf/speechd.conf" <<CONF
AddModule "capture" "sd_generic" "capture.conf"
DefaultModule capture
AudioOutputMethod "alsa"
AudioALSADevice "null"
CONF
cat > "$sd/conf/modules/capture.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \'\$DATA\' >> $spoken"
AddVoice "en" "MALE1" "capture"
CONF
speech-dispatcher -s -t 0 -C "$sd/conf" -c unix_socket -S "$sd/run/sd.sock" -P "$sd/run/pid" -L "$sd/run" &
sd_pid=$!
clean_more='kill -TERM $sd_pid 2>/dev/null; wait $sd_pid 2>/dev/null'
export SPEECHD_ADDRESS="unix_socket:$sd/run/sd.sock"
for _ in $(seq 100); do [ -S "$sd/run/sd.sock" ] && break; sleep 0.1; done
spd-say -w "check" 2>/dev/null || true
grep -qx "check" "$spoken" 2>/dev/null || { echo "SKIP: speech-dispatcher did not start or did not speak"; exit 77; }
: > "$spoken"

# Waits until the voice has said a line matching the regex.
wait_said() { # REGEX SECONDS
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    grep -Eq "$1" "$spoken" && { echo "heard /$1/"; return 0; }
    sleep 0.1
  done
  echo "said so far:"; cat "$spoken"
  fail "did not hear /$1/ within $2 s"
}

export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
start
wait_text NAV "Setup required" 30 0-start
[ ! -s "$spoken" ] || fail "speech is off by default, yet this was said: $(cat "$spoken")"

xdotool key --window "$wid" ctrl+alt+s
wait_said '^Speech on$' 20
wait_said '^Disc setup page' 20
grep -q 'speech = on' "$XDG_CONFIG_HOME/duskmere-launcher/launcher.ini" || fail "the choice was not kept"

click_text NAV "Graphics"
wait_said '^Graphics page' 20
# A click gives the control the focus; the keyboard moves on from there.
click_text CONTENT "Widescreen"
wait_said '^Widescreen \(experimental\), checkbox, ticked$' 20
xdotool key --window "$wid" Down
wait_said '^Aspect ratio, list, 16:9$' 20
xdotool key --window "$wid" Up space
wait_said '^Widescreen \(experimental\), checkbox, not ticked$' 20
import -window root "$art/1-graphics.png"
click_text BOTTOM "Save settings"
wait_said 'saved' 30
stop

# Started again, the launcher speaks at once.
cp "$spoken" "$art/spoken-first-run.txt"
: > "$spoken"
start
wait_said '^Disc setup page' 30
xdotool key --window "$wid" ctrl+alt+s
wait_said '^Speech off$' 20
grep -q 'speech = off' "$XDG_CONFIG_HOME/duskmere-launcher/launcher.ini" || fail "turning speech off was not kept"
lines=$(wc -l < "$spoken")
click_text NAV "Audio"
sleep 1 # nothing may come; a short wait is all a negative can have
[ "$(wc -l < "$spoken")" = "$lines" ] || fail "still speaking after Speech off: $(tail -n +$((lines + 1)) "$spoken")"
stop
cp "$spoken" "$art/spoken.txt"
echo "PASS"
