#!/usr/bin/env bash
# Time to the first presented frame and peak memory of the launcher on the
# demo workspace, beside a minimal SDL 3 + Dear ImGui window, in one run under
# one Xvfb server. Prints the median of RUNS starts of each (default 7).
# Then the same launcher on a workspace with a ready build of a 64 MiB game,
# beside the time that checking that build takes on its own: start-up hashes
# it while the window is made, so the first frame should come when the
# slower of the two is done, not after both.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-7}
deps=$(scripts/bootstrap.sh | tail -n1)
cmake -S . -B build -DDUSKMERE_DEPS="$deps" >/dev/null
cmake --build build -j"$(nproc)" --target duskmere-launcher-probe minimal-window-probe ready-time duskmere_standin_backend >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 demo/make_workspace.py "$work/ws" >/dev/null
cp -r "$work/ws" "$work/ready"
mkdir -p "$work/ready/build-release"
head -c $((64 * 1024 * 1024)) /dev/urandom > "$work/ready/build-release/DuskmereGame"
sha256sum "$work/ready/build-release/DuskmereGame" | cut -d' ' -f1 > "$work/ready/.build-ready"

cat > "$work/measure.sh" <<'INSIDE'
set -euo pipefail
runs=$1 ws=$2 ready=$3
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

echo "with a ready build of a 64 MiB game:"
hashes=()
for _ in $(seq "$runs"); do
  cat "$ready/build-release/DuskmereGame" > /dev/null # the launcher finds it in the page cache too
  hashes+=("$(build/bench/startup/ready-time "$ready" | awk '{print int($4 * 1000)}')")
done
ht=$(printf '%s\n' "${hashes[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
awk -v t="$ht" 'BEGIN { printf "%-10s %8.1f ms\n", "hash alone", t / 1000 }'
measure ready build/app/duskmere-launcher-probe --python python3 --backend build/standins/setup_backend.py --workspace "$ready"
read -r rt rp < ready.result
awk -v rt="$rt" -v mt="$mt" -v ht="$ht" 'BEGIN { m = mt > ht ? mt : ht; printf "launcher first frame / larger of minimal window and hash: %.2f (goal: at most 1.10; the sum would be %.2f)\n", rt / m, (mt + ht) / m }'
rm -f minimal.result launcher.result ready.result
INSIDE
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/measure.sh" "$runs" "$work/ws" "$work/ready"
