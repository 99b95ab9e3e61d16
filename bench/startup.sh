#!/usr/bin/env bash
# Time to the first presented frame and peak memory of the launcher on the
# demo workspace, beside a minimal SDL 3 + Dear ImGui window, in one run under
# one Xvfb server. Prints the median of RUNS starts of each (default 7).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-7}
deps=$(scripts/bootstrap.sh | tail -n1)
cmake -S . -B build -DDUSKMERE_DEPS="$deps" >/dev/null
cmake --build build -j"$(nproc)" --target duskmere-launcher-probe minimal-window-probe duskmere_standin_backend >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 demo/make_workspace.py "$work/ws" >/dev/null

cat > "$work/measure.sh" <<'INSIDE'
set -euo pipefail
runs=$1 ws=$2
measure() { # name, command...
  local name=$1; shift
  local times=() peaks=()
  for _ in $(seq "$runs"); do
    local start out
    start=$(date +%s%N)
    out=$("$@")
    local first peak
    first=$(awk '/^first-frame-ns/ {print $2}' <<<"$out")
    peak=$(awk '/^peak/ {print $2}' <<<"$out")
    times+=($(( (first - start) / 1000 )))
    peaks+=("$peak")
  done
  local t p
  t=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  p=$(printf '%s\n' "${peaks[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  awk -v n="$name" -v t="$t" -v p="$p" 'BEGIN { printf "%-10s first frame %8.1f ms   peak memory %8.1f MiB\n", n, t / 1000, p / 1024 }'
  echo "$t $p" > "$name.result"
}
measure minimal build/bench/startup/minimal-window-probe
measure launcher build/app/duskmere-launcher-probe --python python3 --backend build/standins/setup_backend.py --workspace "$ws"
read -r mt mp < minimal.result
read -r lt lp < launcher.result
awk -v lt="$lt" -v mt="$mt" -v lp="$lp" -v mp="$mp" 'BEGIN { printf "launcher / minimal: time %.2f, memory %.2f (goal: at most 1.10)\n", lt / mt, lp / mp }'
rm -f minimal.result launcher.result
INSIDE
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/measure.sh" "$runs" "$work/ws"
