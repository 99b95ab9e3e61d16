#!/usr/bin/env bash
# Processor use of the launcher under Xvfb, idle on the demo workspace, while
# the stand-in game runs with the launcher focused and while another window
# has the focus (as the game's would), and the time from a mouse press to the swap
# of the frame that handled it: the waiting frame loop beside the loop that
# draws every frame, in one run; then the waiting loop with a virtual gamepad
# plugged in, idle with and without the focus, and from a pad press to its frame.
#   CPU_SECONDS=N   length of each processor measurement (default 10)
#   CLICKS=N        presses for the latency figure (default 20)
#   PAD_ONLY=1      only the gamepad's figures
set -euo pipefail
cd "$(dirname "$0")/.."
deps=$(scripts/bootstrap.sh | tail -n1)
cmake -S . -B build -DDUSKMERE_DEPS="$deps" >/dev/null
cmake --build build -j"$(nproc)" --target duskmere-launcher-latency duskmere-launcher-always-draw \
  duskmere_standin_backend >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 demo/make_workspace.py "$work/template" >/dev/null
DUSKMERE_STANDIN_FAST=1 python3 build/standins/setup_backend.py --workspace "$work/template" \
  setup --disc "$work/template/disc/Duskmere (Demo).bin" >/dev/null

cat > "$work/measure.sh" <<'INSIDE'
set -euo pipefail
work=$1 seconds=$2 clicks=$3 pad_only=$4
cpu_percent() { # PID SECONDS: processor time over wall time, in % of one core
  local pid=$1 t0 t1 s0 s1
  t0=$(awk '{print $14 + $15}' "/proc/$pid/stat"); s0=$(date +%s%N)
  sleep "$2"
  t1=$(awk '{print $14 + $15}' "/proc/$pid/stat"); s1=$(date +%s%N)
  awk -v t="$((t1 - t0))" -v s="$((s1 - s0))" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", t / hz / (s / 1e9) * 100 }'
}
measure() { # NAME BINARY
  local name=$1 bin=$2 ws="$work/ws-$1"
  rm -rf "$ws"; cp -r "$work/template" "$ws"
  DUSKMERE_STANDIN_GAME_SECONDS=$((2 * seconds + 8)) "$bin" --python "$(command -v python3)" \
    --backend "$PWD/build/standins/setup_backend.py" --workspace "$ws" > "$work/$name.out" &
  local pid=$!
  local wid; wid=$(xdotool search --sync --onlyvisible --name '^Duskmere$' | head -n1)
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  sleep 2
  local idle; idle=$(cpu_percent "$pid" "$seconds")
  # Presses on the navigation: Graphics, then Play, alternately.
  for i in $(seq "$clicks"); do
    if [ $((i % 2)) = 1 ]; then xdotool mousemove $((X + 60)) $((Y + 135)) click 1
    else xdotool mousemove $((X + 60)) $((Y + 85)) click 1; fi
    sleep 0.3
  done
  sleep 0.5
  local latency; latency=$(awk '/^latency-ms/ {print $2}' "$work/$name.out" | sort -n |
    awk '{a[NR]=$1} END {if (NR) printf "%.2f ms median, %.2f ms worst of %d", a[int((NR+1)/2)], a[NR], NR; else print "none"}')
  # The Play page is showing; "Play game" starts the stand-in game.
  xdotool mousemove $((X + 295)) $((Y + 431)) click 1
  # The stand-in writes its report once it runs; a loaded machine takes longer.
  for _ in $(seq 50); do [ -f "$ws/standin-game-report.txt" ] && break; sleep 0.2; done
  [ -f "$ws/standin-game-report.txt" ] || echo "warning: the game did not start for $name"
  local playing; playing=$(cpu_percent "$pid" "$seconds")
  # Another window takes the focus, as the game's window does when it opens.
  xmessage -geometry +700+500 "another window" &
  local other=$!
  xdotool windowfocus --sync "$(xdotool search --sync --onlyvisible --class xmessage | head -n1)"
  sleep 1
  local behind; behind=$(cpu_percent "$pid" "$seconds")
  kill "$other"
  # Closing is refused while the game runs; wait for it to end.
  while pgrep -f "$ws/build-release/DuskmereGame" >/dev/null; do sleep 0.2; done
  sleep 0.5
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" || true
  printf '%-12s idle %6s%%   game running %6s%%   behind another window %6s%%   press to frame %s\n' \
    "$name" "$idle" "$playing" "$behind" "$latency"
}
measure_pad() { # BINARY: a virtual gamepad plugged in, idle focused and unfocused, then its presses
  local bin=$1 ws="$work/ws-pad"
  rm -rf "$ws"; cp -r "$work/template" "$ws"
  mkfifo "$work/press-now"
  DUSKMERE_BENCH_PAD=1 DUSKMERE_BENCH_PAD_TRIGGER="$work/press-now" "$bin" --python "$(command -v python3)" \
    --backend "$PWD/build/standins/setup_backend.py" --workspace "$ws" > "$work/pad.out" &
  local pid=$!
  local wid; wid=$(xdotool search --sync --onlyvisible --name '^Duskmere$' | head -n1)
  xdotool windowfocus --sync "$wid"
  sleep 2
  local focused; focused=$(cpu_percent "$pid" "$seconds")
  # Another window takes the focus, as the game's would.
  xmessage -name other "another window" &
  local other=$!
  local oid; oid=$(xdotool search --sync --onlyvisible --classname '^other$' | head -n1)
  xdotool windowfocus --sync "$oid"
  sleep 1
  local unfocused; unfocused=$(cpu_percent "$pid" "$seconds")
  kill "$other"; wait "$other" 2>/dev/null || true
  xdotool windowfocus --sync "$wid"
  sleep 0.5
  # The presses start now and take 6 s.
  echo > "$work/press-now"
  local deadline=$((SECONDS + 60))
  while [ "$(grep -c '^latency-ms' "$work/pad.out")" -lt 20 ] && [ $SECONDS -lt $deadline ]; do sleep 0.5; done
  local latency; latency=$(awk '/^latency-ms/ {print $2}' "$work/pad.out" | sort -n |
    awk '{a[NR]=$1} END {if (NR) printf "%.2f ms median, %.2f ms worst of %d", a[int((NR+1)/2)], a[NR], NR; else print "none"}')
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" || true
  printf '%-12s idle focused %6s%%   idle unfocused %6s%%   pad press to frame %s\n' pad "$focused" "$unfocused" "$latency"
}
if [ "$pad_only" != 1 ]; then
  measure always-draw build/app/duskmere-launcher-always-draw
  measure waiting build/app/duskmere-launcher-latency
fi
measure_pad build/app/duskmere-launcher-latency
echo "(processor use in % of one core over ${seconds} s each; goals for the waiting loop: idle 0%," \
  "game running at most 1%, behind another window at most 0.2%;"
echo " with a pad, at most 0.5% focused and 0% unfocused, and at most 50 ms from a pad press to its frame)"
INSIDE
# A desktop screen: at 800 px high or less the launcher takes its larger
# text and another layout.
xvfb-run -a -s "-noreset -screen 0 1280x1024x24" bash "$work/measure.sh" "$work" "${CPU_SECONDS:-10}" "${CLICKS:-20}" "${PAD_ONLY:-0}"
