#!/usr/bin/env bash
# The launcher under Xvfb while the setup backend floods its output: the time
# from a mouse press to the swap of the frame that handled it (20 presses on
# the navigation) and the launcher's peak memory, for each kind of backend:
#   idle     no setup running
#   quiet    a setup that prints only its progress lines
#   flood    100 MiB of plain lines a second, a progress line every MiB
#   aside    the same flood into another file, the log getting only the
#            progress lines: what the flood costs the machine, not the launcher
#   line     a progress line, then one line of 1 GiB without a line feed
#   garbage  bytes that are no UTF-8 and lines of 1 MiB, progress between
# Each backend ends by itself after SECONDS; the frame should stay under
# 50 ms and memory within 10 MiB of the quiet setup, whatever it prints.
#   SECONDS_EACH=N  how long each backend prints (default 12)
#   LAUNCHER=PATH   another build of the latency program, to compare with
#   KINDS="..."     a subset of the kinds above
#   SHOTS=DIR       keep a screenshot of each kind, taken before the presses
set -euo pipefail
cd "$(dirname "$0")/.."
deps=$(scripts/bootstrap.sh | tail -n1)
cmake -S . -B build -DDUSKMERE_DEPS="$deps" >/dev/null
cmake --build build -j"$(nproc)" --target duskmere-launcher-latency >/dev/null
launcher=$(realpath "${LAUNCHER:-build/app/duskmere-launcher-latency}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 demo/make_workspace.py "$work/template" >/dev/null
mkdir -p "$work/standins"

cat > "$work/standins/setup_backend.py" <<'BACKEND'
import os, sys, time
kind = os.environ["BENCH_KIND"]
seconds = float(os.environ["BENCH_SECONDS"])
out = sys.stdout.buffer
mib = 1024 * 1024
start = time.monotonic()
def progress(n):
    sys.stdout.buffer.write(b"[setup %d/1000] Step %d\n" % (n % 1000, n))
if kind == "quiet":
    n = 0
    while time.monotonic() - start < seconds:
        progress(n); out.flush(); n += 1; time.sleep(0.05)
elif kind in ("flood", "aside"):
    if kind == "aside":
        out = open(os.path.join(os.getcwd(), "aside.log"), "ab")
    block = b"".join(b"compiling unit %07d with some flags and a path/to/a/source/file.c\n" % i for i in range(16384))
    block = block[: block.rindex(b"\n", 0, mib - 64) + 1]
    n = 0
    while time.monotonic() - start < seconds:
        for _ in range(10):  # 10 MiB every 100 ms
            out.write(block); progress(n); n += 1
        out.flush(); sys.stdout.buffer.flush()
        ahead = start + n * len(block) / (100.0 * mib) - time.monotonic()
        if ahead > 0: time.sleep(ahead)
elif kind == "line":
    progress(1)
    out.write(b"[setup 2/2] ")
    chunk = b"x" * mib
    for _ in range(1024):
        out.write(chunk)
    out.flush()
    time.sleep(max(0.0, seconds - (time.monotonic() - start)))
elif kind == "garbage":
    n = 0
    junk = bytes(range(128, 256)) * 8192  # 1 MiB of bytes that are no UTF-8
    while time.monotonic() - start < seconds:
        out.write(junk + b"\n"); out.write(b"\xff\xfe[setup \xc3\x28\n"); progress(n)
        out.write(b"[setup 5/9] caf\xc3\xa9 \xff\xfe \xed\xa0\x80 step\n"); out.flush(); n += 1
        time.sleep(0.02)
sys.exit(1)
BACKEND

cat > "$work/measure.sh" <<'INSIDE'
set -euo pipefail
work=$1 launcher=$2 seconds=$3 kinds=$4 here=$PWD/tests/app
art=$work/art standins=$work/standins
mkdir -p "$art"
. "$here/e2e_lib.sh"
for kind in $kinds; do
  ws=$work/ws-$kind
  rm -rf "$ws"; cp -r "$work/template" "$ws"
  out=$work/$kind.out
  env BENCH_KIND="$kind" BENCH_SECONDS="$seconds" "$launcher" --python "$(command -v python3)" \
    --backend "$standins/setup_backend.py" --workspace "$ws" > "$out" &
  pid=$!
  wid=$(wait_window 30 --name '^Duskmere$') || fail "no launcher window"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  WX=$X WY=$Y
  sleep 1
  if [ "$kind" != idle ]; then
    click_text CONTENT "Disc image" 150 36
    xdotool type --delay 15 "$ws/disc/Duskmere (Demo).bin"
    click_text CONTENT "Install game"
    # Until the backend has written for a while.
    deadline=$((SECONDS + 20))
    while [ "$(stat -c %s "$ws/launcher-process.log" 2>/dev/null || echo 0)" -lt 1000 ]; do
      [ $SECONDS -lt $deadline ] || fail "$kind: the backend wrote nothing"
      sleep 0.2
    done
    sleep 2
  fi
  if [ -n "${SHOTS:-}" ]; then mkdir -p "$SHOTS"; import -window root "$SHOTS/$kind.png"; fi
  before=$(grep -c '^latency-ms' "$out" || true)
  for i in $(seq 20); do
    if [ $((i % 2)) = 1 ]; then xdotool mousemove $((X + 60)) $((Y + 135)) click 1
    else xdotool mousemove $((X + 60)) $((Y + 85)) click 1; fi
    sleep 0.3
  done
  sleep 0.5
  peak=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
  logsize=$(stat -c %s "$ws/launcher-process.log" 2>/dev/null || echo 0)
  latency=$(grep '^latency-ms' "$out" | tail -n +$((before + 1)) | awk '{print $2}' | sort -n |
    awk '{a[NR]=$1} END {if (NR) printf "%7.2f ms median %8.2f ms worst of %d", a[int((NR+1)/2)], a[NR], NR; else print "none"}')
  # The backend and its children first (the launcher waits for them), by id.
  for child in $(pgrep -P "$pid" || true); do kill -KILL "$child" 2>/dev/null || true; done
  kill -KILL "$pid"; wait "$pid" 2>/dev/null || true
  awk -v k="$kind" -v l="$latency" -v p="$peak" -v s="$logsize" \
    'BEGIN { printf "%-8s press to frame %s   peak memory %7.1f MiB   log %7.0f MiB\n", k, l, p / 1024, s / 1048576 }'
done
INSIDE
echo "$launcher"
xvfb-run -a -s "-noreset -screen 0 1280x1024x24" bash "$work/measure.sh" "$work" "$launcher" "${SECONDS_EACH:-12}" \
  "${KINDS:-idle quiet aside flood line garbage}"
