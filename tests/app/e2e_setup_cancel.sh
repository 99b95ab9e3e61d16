#!/usr/bin/env bash
# The real launcher under Xvfb, driven only by X input: a slow setup shows its
# bar and can be cancelled from the footer, leaving no backend process; the
# same setup is cancelled by SIGTERM to the launcher, which then exits.
# Screenshots of every step stay in ARTEFACTS.
#   e2e_setup_cancel.sh LAUNCHER MAKE_WORKSPACE STANDINS_DIR ARTEFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
in_xvfb "$@"
launcher=$(realpath "$1") make_workspace=$(realpath "$2") standins=$(realpath "$3") art=$4
new_workspace
disc="$ws/disc/Duskmere (Demo).bin"

# The backend's pid: the launcher's only child.
backend_pid() {
  local deadline=$((SECONDS + 20)) found
  while [ $SECONDS -lt $deadline ]; do
    found=$(ps -o pid= --ppid "$pid" | tr -d ' ' | head -n1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}

# True once no process of the group runs (zombies nobody reaps do not run).
group_gone() { # PGID
  ! ps -eo pgid=,stat= | awk -v g="$1" '$1 == g && $2 !~ /^Z/ { found = 1 } END { exit !found }'
}

wait_group_gone() { # PGID SECONDS
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    group_gone "$1" && return 0
    sleep 0.2
  done
  ps -eo pid,pgid,stat,args | awk -v g="$1" '$2 == g'
  return 1
}

start_slow_setup() {
  start DUSKMERE_STANDIN_STEP_SECONDS=120
  wait_text NAV "Setup required" 20 "$1-opened"
  click_text CONTENT "Disc image" 150 36 # the field under its label
  xdotool type --delay 15 "$disc"
  click_text CONTENT "Install game"
  backend=$(backend_pid) || fail "no backend started"
  [ "$(ps -o pgid= -p "$backend" | tr -d ' ')" = "$backend" ] || fail "the backend leads no process group of its own"
  wait_text FOOTER "Cancel setup" 20 "$1-setup-running"
}

echo "== cancel a slow setup from the footer"
start_slow_setup 1
# The stage line, the bar with its share and the elapsed time, at one glance.
text=$(read_text FOOTER "$art/2-bar.png")
grep -Eq "1 ?/ ?6" <<<"$text" || fail "no stage in: $text"
grep -Eq "17 ?%" <<<"$text" || fail "no bar share in: $text"
grep -Eq ":[0-9]{2} *Cancel setup" <<<"$text" || fail "no elapsed time in: $text" # OCR misreads its first digit
click_text FOOTER "Cancel setup"
wait_text FOOTER "Setup cancel ?led" 15 3-cancelled # OCR may split the double l
wait_group_gone "$backend" 5 || fail "a backend process survived the cancel"
read_text NAV | grep -q "Setup required" || fail "the navigation does not read Setup required"
stop

echo "== SIGTERM to the launcher during a setup cancels it, then exits"
start_slow_setup 4
kill -TERM "$pid"
deadline=$((SECONDS + 15))
while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the launcher did not exit after SIGTERM"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "launcher exit status $status"
wait_group_gone "$backend" 5 || fail "a backend process survived the launcher"
grep -q "\[setup 1/6\]" "$ws/launcher-process.log" || fail "the backend never reported a stage"
echo "end-to-end: all steps passed; screenshots in $art"
