# Shared by the end-to-end scripts: run the script inside an Xvfb of its own,
# start the real launcher there, read its window back with OCR and drive it
# with xdotool. A script sources this first, with here set to its folder:
#   . "$here/e2e_lib.sh"; in_xvfb "$@"
# then sets launcher, make_workspace, standins and art from its arguments
# and calls new_workspace.

# Runs the calling script again inside Xvfb, unless it already runs there.
# The screen is a desktop's, 1024 high, where body text keeps its usual size
# (800 or less is a handheld's: larger text); E2E_SCREEN sets another.
# The server runs with -noreset: without it the server regenerates whenever
# its last client leaves, as between a launcher's exit and the next start,
# and drops a connection made meanwhile, so that a start now and then found
# no display or never showed its window.
in_xvfb() {
  [ -n "${E2E_INSIDE_XVFB:-}" ] && return 0
  exec env E2E_INSIDE_XVFB=1 xvfb-run -a -s "-noreset -screen 0 ${E2E_SCREEN:-1280x1024}x24" "$0" "$@"
}

# A work folder with a fresh demo workspace in ws, removed on exit together
# with a launcher still running and whatever clean_more names.
pid=""
clean_more=""
new_workspace() {
  mkdir -p "$art"
  work=$(mktemp -d)
  trap 'e2e_cleanup' EXIT
  ws="$work/ws"
  python3 "$make_workspace" "$ws" >/dev/null
}
e2e_cleanup() {
  # Cleaning up never decides the result: a process already gone makes kill
  # fail, which under errexit (inside eval, bash ends the trap there with
  # status 1) turned a passed run into a failed one.
  set +e
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$clean_more" ] && eval "$clean_more"
  rm -rf "$work"
}

fail() { echo "FAIL: $*"; [ -n "${wid:-}" ] && import -window root "$art/failure.png"; exit 1; }

# Regions of the 960 x 700 window, relative to its top-left corner.
NAV="10 60 170 460"
CONTENT="180 60 780 560"
FOOTER="170 600 790 95"
BOTTOM="10 600 950 95"

# Id of the newest visible window matching the xdotool search arguments.
# xdotool's own --sync dies with BadWindow when a window it is looking at
# goes away mid-search (GTK dialogs create and drop helper windows while
# they open), so the search is retried here instead.
wait_window() { # SECONDS search-args...
  local deadline=$((SECONDS + $1)) found
  shift
  while [ $SECONDS -lt $deadline ]; do
    found=$(xdotool search --onlyvisible "$@" 2>/dev/null | tail -n1) || true
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.2
  done
  return 1
}

start() { # [VAR=value...]
  env "$@" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    "$launcher" --python "$(command -v python3)" --backend "$standins/setup_backend.py" --workspace "$ws" &
  pid=$!
  # Under the sanitizers on a loaded machine a start can take long; when no
  # window comes, say whether the launcher still runs or how it ended.
  wid=$(wait_window 120 --name '^Duskmere$') || {
    kill -0 "$pid" 2>/dev/null && fail "no launcher window after 120 s; the launcher is still running"
    local status=0
    wait "$pid" || status=$?
    fail "no launcher window; the launcher exited with status $status"
  }
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  WX=$X WY=$Y
  sleep 0.5
}

stop() {
  kill -TERM "$pid"
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" = 0 ] || fail "launcher exit status $status"
}

region() { # NAME -> absolute x y w h
  local r; eval "r=\$$1"; set -- $r
  echo "$((WX + $1)) $((WY + $2)) $3 $4"
}

read_text() { # REGION [SHOT]
  local shot=${2:-$work/now.png}
  import -window root "$shot"
  python3 "$here/screen_text.py" text "$shot" $(region "$1")
}

# Waits until REGION shows text matching the extended regex; keeps the shot.
wait_text() { # REGION REGEX SECONDS SHOTNAME
  local deadline=$((SECONDS + $3)) text
  while [ $SECONDS -lt $deadline ]; do
    text=$(read_text "$1" "$work/wait.png")
    if grep -Eq "$2" <<<"$text"; then
      cp "$work/wait.png" "$art/$4.png"
      echo "seen /$2/ in $1"
      return 0
    fi
  done
  echo "last text of $1:"; echo "$text"
  fail "did not see /$2/ in $1 within $3 s"
}

# Waits until REGION no longer shows text matching the regex; keeps the shot.
wait_gone() { # REGION REGEX SECONDS SHOTNAME
  local deadline=$((SECONDS + $3)) text
  while [ $SECONDS -lt $deadline ]; do
    text=$(read_text "$1" "$work/wait.png")
    if ! grep -Eq "$2" <<<"$text"; then
      cp "$work/wait.png" "$art/$4.png"
      return 0
    fi
  done
  fail "/$2/ still in $1 after $3 s"
}

# Centre "x y" of PHRASE on screen; a non-zero status when REGION does not show it.
locate() { # REGION PHRASE
  import -window root "$work/find.png"
  python3 "$here/screen_text.py" find "$work/find.png" $(region "$1") "$2"
}

# Like locate, but keeps looking until the phrase shows or SECONDS pass: a
# popup or page that a click opened may take a while to draw on a loaded
# machine, and a single look then failed at random.
wait_locate() { # REGION PHRASE [SECONDS]
  local deadline=$((SECONDS + ${3:-20}))
  while :; do
    locate "$1" "$2" && return 0
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

click_text() { # REGION PHRASE [DX DY]
  local at
  at=$(wait_locate "$1" "$2") || fail "no \"$2\" in $1"
  set -- $at "${3:-0}" "${4:-0}"
  xdotool mousemove $(($1 + $3)) $(($2 + $4)) click 1
  sleep 0.3
}
