#!/usr/bin/env bash
# The real launcher under Xvfb and the signals a desktop session sends it:
# SIGTERM, SIGINT and SIGHUP end it at once when nothing is unsaved; with
# unsaved changes the first asks as a close does, a second or ten seconds
# without an answer end it with the changes kept aside (the player's files
# untouched), and the next start offers them back. SIGTERM while the game
# runs ends the launcher at once and leaves the game running. A launcher
# killed outright during a setup takes its backend with it, and the next
# start offers to stop what the setup left running (a setsid daemon).
# A 5,000-character stage line leaves "Cancel setup" in view.
# Screenshots of every step stay in ARTEFACTS.
#   e2e_signals.sh LAUNCHER MAKE_WORKSPACE STANDINS_DIR ARTEFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
in_xvfb "$@"
launcher=$(realpath "$1") make_workspace=$(realpath "$2") standins=$(realpath "$3") art=$4
new_workspace
# A job started in the background of a script has SIGINT ignored, which SDL
# then leaves alone, as a program should; a desktop session starts the
# launcher with SIGINT at its default, and so does this wrapper.
cat > "$work/launcher" <<WRAPPER
#!/usr/bin/env python3
import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.execv("$launcher", ["$launcher"] + sys.argv[1:])
WRAPPER
chmod +x "$work/launcher"
launcher="$work/launcher"
disc="$ws/disc/Duskmere (Demo).bin"
WHOLE="0 0 960 700"
# Where a question opens, centred in the window.
QUESTION="260 280 440 140"
game="" daemon=""
clean_more='[ -n "$game" ] && kill -KILL "$game" 2>/dev/null; [ -n "$daemon" ] && kill -KILL "$daemon" 2>/dev/null; true'

# Milliseconds of the wall clock.
now_ms() { local t=$EPOCHREALTIME; echo $((10#${t/./} / 1000)); }

# Mean brightness (0 to 1) of REGION on screen now.
brightness() { # REGION
  import -window root "$work/level.png"
  set -- $(region "$1")
  convert "$work/level.png" -crop "$3x$4+$1+$2" +repage -format '%[fx:mean]' info:
}

# A question is modal: everything behind it is dimmed to about half. Seen
# that way it takes a screenshot, not OCR, which on a loaded machine can use
# up most of the ten seconds a player has to answer; the shot kept is read
# afterwards, and must show the question.
wait_question() { # BRIGHTNESS-BEFORE SECONDS SHOTNAME
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    if python3 -c "import sys; sys.exit(not float(sys.argv[1]) < 0.75 * float(sys.argv[2]))" \
      "$(brightness NAV)" "$1"; then
      cp "$work/level.png" "$art/$3.png"
      return 0
    fi
  done
  fail "no question dimmed the window within $2 s"
}
shows_question() { # SHOTNAME
  python3 "$here/screen_text.py" text "$art/$1.png" $(region QUESTION) | grep -q "Save your settings" ||
    fail "$1: the window was dimmed but shows no question"
}

# Waits up to SECONDS for the launcher to end; its status in ended_status.
ended_within() { # SECONDS
  local deadline=$((SECONDS + $1))
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && return 1
  ended_status=0
  wait "$pid" || ended_status=$?
  pid=""
  return 0
}

running() { # PID: alive and no zombie
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
  [[ $state != Z* ]]
}

make_change() { # SHOT-PREFIX
  wait_text NAV "Setup required" 20 "$1-opened"
  click_text NAV "Controls"
  wait_text CONTENT "Move forward" 10 "$1-controls"
  click_text CONTENT "Move forward" 302 0 # its key button, now waiting for a key
  xdotool key i
  wait_text NAV "Unsaved changes" 10 "$1-unsaved"
}

# The names and contents of the files the launcher saves.
stores_sum() {
  (cd "$ws" && find build-release -maxdepth 1 -type f 2>/dev/null | sort &&
    cat build-release/*.toml build-release/*.ini build-release/*.txt 2>/dev/null || true) | sha256sum
}

echo "== each signal ends a launcher with nothing unsaved"
for sig in TERM INT HUP; do
  start
  wait_text NAV "Setup required" 20 "0-$sig"
  kill -"$sig" "$pid"
  ended_within 10 || fail "SIG$sig did not end the launcher"
  [ "$ended_status" = 0 ] || fail "SIG$sig: exit status $ended_status"
done

echo "== SIGTERM with unsaved changes asks; a second one ends and keeps them aside"
before=$(stores_sum)
start
make_change 1
level=$(brightness NAV)
signalled=$(now_ms)
kill -TERM "$pid"
wait_question "$level" 8 1-asked
kill -0 "$pid" 2>/dev/null || fail "the first SIGTERM ended the launcher"
kill -TERM "$pid"
ended_within 5 || fail "a second SIGTERM did not end the launcher"
# The unanswered question cannot end it before ten seconds from the first.
[ $(($(now_ms) - signalled)) -lt 10000 ] || fail "ended by the timeout rather than by the second SIGTERM"
[ "$ended_status" = 0 ] || fail "exit status $ended_status"
shows_question 1-asked
[ -f "$ws/.launcher-recovery/complete" ] || fail "no recovery was kept"
[ "$(stores_sum)" = "$before" ] || fail "the player's files changed"

echo "== the next start offers them back, unsaved"
start
wait_text WHOLE "Bring them back" 20 2-offered
# The question opens with the focus on "Restore them"; the ring drawn round
# it is also why OCR cannot be trusted to find its label.
xdotool windowfocus "$wid"
xdotool key Return
wait_text NAV "Unsaved changes" 10 2-restored
[ -e "$ws/.launcher-recovery" ] && fail "the recovery is still there after the restore"
[ "$(stores_sum)" = "$before" ] || fail "restoring wrote the player's files"

echo "== SIGINT asks; Cancel is an answer and the launcher stays"
level=$(brightness NAV)
signalled=$(now_ms)
kill -INT "$pid"
wait_question "$level" 8 3-asked
# The buttons sit at fixed places in the centred question: no OCR between
# seeing it and answering, however slow the machine.
xdotool mousemove $((WX + 612)) $((WY + 381)) click 1 # Cancel
wait_gone QUESTION "Save your settings" 10 3-answered
shows_question 3-asked
# Staying is seen only once the ten seconds of the question are over.
while [ $(($(now_ms) - signalled)) -lt 12000 ]; do
  kill -0 "$pid" 2>/dev/null || fail "the launcher ended although the player answered Cancel"
  sleep 0.2
done
kill -0 "$pid" 2>/dev/null || fail "the launcher ended although the player answered Cancel"
level=$(brightness NAV)
kill -TERM "$pid"
wait_question "$level" 8 3-asked-again
xdotool mousemove $((WX + 516)) $((WY + 381)) click 1 # Discard
ended_within 10 || fail "Discard did not end the launcher"
shows_question 3-asked-again
[ -e "$ws/.launcher-recovery" ] && fail "Discard kept a recovery"
[ "$(stores_sum)" = "$before" ] || fail "Discard wrote the player's files"

echo "== SIGHUP with unsaved changes and no answer ends after ten seconds"
start
make_change 4
level=$(brightness NAV)
signalled=$(now_ms)
kill -HUP "$pid"
wait_question "$level" 9 4-asked
ended_within 30 || fail "the unanswered question did not end the launcher"
waited=$(($(now_ms) - signalled))
[ "$waited" -ge 10000 ] || fail "ended after $waited ms, before the player had ten seconds"
shows_question 4-asked
[ -f "$ws/.launcher-recovery/complete" ] || fail "no recovery was kept"
[ "$(stores_sum)" = "$before" ] || fail "the player's files changed"
start
wait_text WHOLE "Bring them back" 20 4-offered
xdotool windowfocus "$wid"
xdotool key Right Return # from "Restore them" to "Discard them"
wait_text NAV "Setup required" 10 4-discarded
[ -e "$ws/.launcher-recovery" ] && fail "the declined recovery is still there"
stop

echo "== a long stage line leaves Cancel setup in view; kill -9 during setup, then a new start"
start DUSKMERE_STANDIN_STEP_SECONDS=120 DUSKMERE_STANDIN_LONG_STAGE=1 DUSKMERE_STANDIN_DAEMON=1
wait_text NAV "Setup required" 20 5-opened
click_text NAV "Disc setup"
click_text CONTENT "Disc image" 150 36 # the field under its label
xdotool type --delay 15 "$disc"
click_text CONTENT "Install game"
# OCR reads the digit of "part1" as a letter now and then.
wait_text FOOTER "part./of|very/long" 20 5-long-stage
python3 "$here/screen_text.py" text "$art/5-long-stage.png" $(region FOOTER) | grep -q "Cancel setup" ||
  fail "the long stage pushed Cancel setup out of view"
deadline=$((SECONDS + 20))
while [ ! -s "$ws/standin-daemon.pid" ] && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
daemon=$(cat "$ws/standin-daemon.pid") || fail "the stand-in's daemon never started"
backend=$(ps -o pid= --ppid "$pid" | tr -d ' ' | head -n1)
# The launcher notes what escaped the setup's group for the next start.
deadline=$((SECONDS + 10))
until grep -q "^group $daemon " "$ws/.launcher-setup" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || fail "the daemon was never noted in the setup's marker"
  sleep 0.1
done
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
pid=""
deadline=$((SECONDS + 5))
while running "$backend" && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
running "$backend" && fail "the backend outlived the killed launcher"
running "$daemon" || fail "the test expects the daemon to outlive the launcher"
start
wait_text WHOLE "still running" 20 6-offered-stop
click_text WHOLE "Stop setup"
deadline=$((SECONDS + 5))
while running "$daemon" && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
running "$daemon" && fail "the daemon left by the setup was not stopped"
wait_text FOOTER "earlier setup was stopped" 10 6-stopped
[ -e "$ws/.launcher-setup" ] && fail "the marker is still there"
stop

echo "== SIGTERM while the game runs ends the launcher; the game runs on"
start DUSKMERE_STANDIN_FAST=1 DUSKMERE_STANDIN_GAME_SECONDS=120
wait_text NAV "Setup required" 20 7-opened
click_text NAV "Disc setup"
click_text CONTENT "Disc image" 150 36
xdotool type --delay 15 "$disc"
click_text CONTENT "Install game"
wait_text FOOTER "Disc setup complete" 60 7-installed
click_text NAV "Play"
click_text CONTENT "Play game"
wait_text FOOTER "Game running" 20 7-game-running
game=$(ps -o pid= --ppid "$pid" | tr -d ' ' | head -n1)
[ -n "$game" ] || fail "no game process"
kill -TERM "$pid"
ended_within 5 || fail "SIGTERM did not end the launcher while the game ran"
[ "$ended_status" = 0 ] || fail "exit status $ended_status"
sleep 1
running "$game" || fail "the game ended with the launcher"
kill -TERM "$game"
echo "end-to-end: all steps passed; screenshots in $art"
