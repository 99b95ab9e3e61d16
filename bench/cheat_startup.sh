#!/usr/bin/env bash
# Time to the first presented frame of the launcher with an imported cheat
# file of 45,590 usable cheats (as many as 1 MiB holds): none ticked, all
# ticked, and all ticked by a choices file of 1,000,000 lines. Matching the
# choices to the cheats should cost in proportion to the two sizes, so all
# ticked should start within 1.2 x the time with none.
#   RUNS=N         rounds; the median is printed (default 5)
#   LAUNCHER=PATH  another build of the probe program, to compare with
#   SKIP_MILLION=1 leave out the million lines (minutes before the matching
#                  was by name)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
deps=$(scripts/bootstrap.sh | tail -n1)
cmake -S . -B build -DDUSKMERE_DEPS="$deps" >/dev/null
cmake --build build -j"$(nproc)" --target duskmere-launcher-probe duskmere_standin_backend >/dev/null
launcher=$(realpath "${LAUNCHER:-build/app/duskmere-launcher-probe}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 demo/make_workspace.py "$work/none" >/dev/null
mkdir -p "$work/none/build-release"
python3 - "$work/none/build-release" <<'PY'
import sys
out = sys.argv[1]
with open(out + "/cheats.cht", "w") as f:
    for i in range(45590):
        f.write("[C%05d]\n3001A005 01\n" % i)
with open(out + "/all.txt", "w") as f:
    for i in range(45590):
        f.write("C%05d\n" % i)
with open(out + "/million.txt", "w") as f:
    for i in range(1000000):
        f.write("C%05d\n" % (i % 45590))
PY
cp -r "$work/none" "$work/all"
mv "$work/all/build-release/all.txt" "$work/all/build-release/cheats_enabled.txt"
cases="none all"
if [ "${SKIP_MILLION:-0}" != 1 ]; then
  cp -r "$work/none" "$work/million"
  mv "$work/million/build-release/million.txt" "$work/million/build-release/cheats_enabled.txt"
  cases="none all million"
fi
rm -f "$work"/*/build-release/{all,million}.txt

cat > "$work/measure.sh" <<'INSIDE'
set -euo pipefail
runs=$1 work=$2 launcher=$3 cases=$4
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
TIMEFORMAT='%U %S'
for _ in $(seq "$runs"); do
  for name in $cases; do
    start=$(date +%s%N)
    # Processor time too: on a shared machine the wall clock measures the
    # neighbours as well. Two frames, so it is nearly all start-up.
    { time DUSKMERE_PROBE_FRAMES=2 "$launcher" --python python3 --backend build/standins/setup_backend.py \
      --workspace "$work/$name" > "$work/out" 2> "$work/err"; } 2>> "$work/$name.cpu"
    first=$(awk '/^first-frame-ns/ {print $2}' "$work/out")
    echo $(( (first - start) / 1000 )) >> "$work/$name.times"
  done
done
echo "$launcher, median of $runs rounds"
for name in $cases; do
  t=$(median < "$work/$name.times")
  c=$(awk '{print ($1 + $2) * 1000}' "$work/$name.cpu" | median)
  echo "$t" > "$work/$name.result"
  echo "$c" > "$work/$name.cpu-result"
  awk -v n="$name" -v t="$t" -v c="$c" 'BEGIN { printf "%-8s first frame %10.1f ms   processor %8.0f ms\n", n, t / 1000, c }'
done
awk -v a="$(cat "$work/all.result")" -v n="$(cat "$work/none.result")" \
  'BEGIN { r = a / n; printf "all ticked / none ticked: %.2f (goal: at most 1.20: %s)\n", r, r <= 1.2 ? "met" : "MISSED" }'
awk -v a="$(cat "$work/all.cpu-result")" -v n="$(cat "$work/none.cpu-result")" \
  'BEGIN { printf "processor time, all ticked / none ticked: %.2f\n", a / n }'
INSIDE
xvfb-run -a -s "-noreset -screen 0 1280x800x24" bash "$work/measure.sh" "$runs" "$work" "$launcher" "$cases"
