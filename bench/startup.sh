#!/usr/bin/env bash
# Time to the first presented frame and peak memory of the launcher on the
# demo workspace, beside a minimal SDL 3 + Dear ImGui window, in one run under
# one Xvfb server. Prints the median of RUNS rounds (default 7).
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
# The same ready workspace with a one-byte game: it opens on the same page
# (Play, with its cover), so the difference to it is what the hash costs.
cp -r "$work/ready" "$work/tiny"
printf 'x' > "$work/tiny/build-release/DuskmereGame"
sha256sum "$work/tiny/build-release/DuskmereGame" | cut -d' ' -f1 > "$work/tiny/.build-ready"

cat > "$work/measure.sh" <<'INSIDE'
set -euo pipefail
runs=$1 ws=$2 ready=$3 tiny=$4 dir=$5
launcher() { build/app/duskmere-launcher-probe --python python3 --backend build/standins/setup_backend.py --workspace "$1"; }
once() { # name, command...: one start, its first frame and peak appended to name.times
  local name=$1; shift
  local start out first peak
  start=$(date +%s%N)
  out=$("$@")
  first=$(awk '/^first-frame-ns/ {print $2}' <<<"$out")
  peak=$(awk '/^peak/ {print $2}' <<<"$out")
  echo "$(( (first - start) / 1000 )) $peak" >> "$dir/$name.times"
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# Round by round, so that the machine's drift over the run falls on every
# measure alike instead of on whichever ran last.
for _ in $(seq "$runs"); do
  once minimal build/bench/startup/minimal-window-probe
  once launcher launcher "$ws"
  cat "$ready/build-release/DuskmereGame" > /dev/null # the launcher finds it in the page cache too
  build/bench/startup/ready-time "$ready" | awk '{print int($4 * 1000)}' >> "$dir/hash.times"
  once tiny launcher "$tiny"
  once ready launcher "$ready"
done
for name in minimal launcher tiny ready; do
  t=$(cut -d' ' -f1 "$dir/$name.times" | median)
  p=$(cut -d' ' -f2 "$dir/$name.times" | median)
  echo "$t $p" > "$dir/$name.result"
done
ht=$(median < "$dir/hash.times")
read -r mt mp < "$dir/minimal.result"
read -r lt lp < "$dir/launcher.result"
read -r tt tp < "$dir/tiny.result"
read -r rt rp < "$dir/ready.result"
row() { awk -v n="$1" -v t="$2" -v p="$3" 'BEGIN { printf "%-10s first frame %8.1f ms   peak memory %8.1f MiB\n", n, t / 1000, p / 1024 }'; }
echo "median of $runs rounds; each round starts every measure once"
row minimal "$mt" "$mp"
row launcher "$lt" "$lp"
awk -v lt="$lt" -v mt="$mt" -v lp="$lp" -v mp="$mp" 'BEGIN { printf "launcher / minimal: time %.2f, memory %.2f (goal: at most 1.10)\n", lt / mt, lp / mp }'
echo "with a ready build of a 64 MiB game:"
awk -v t="$ht" 'BEGIN { printf "%-10s %8.1f ms\n", "hash alone", t / 1000 }'
row tiny "$tt" "$tp"
row ready "$rt" "$rp"
awk -v rt="$rt" -v tt="$tt" -v ht="$ht" 'BEGIN { printf "the 64 MiB hash adds %.1f ms to the first frame of the same page (%.1f ms alone)\n", (rt - tt) / 1000, ht / 1000 }'
awk -v rt="$rt" -v mt="$mt" -v ht="$ht" 'BEGIN { m = mt > ht ? mt : ht; printf "launcher first frame / larger of minimal window and hash: %.2f (goal: at most 1.10; the sum would be %.2f)\n", rt / m, (mt + ht) / m }'
INSIDE
# A desktop screen: at 800 px high or less the launcher takes its larger
# text and another layout.
xvfb-run -a -s "-noreset -screen 0 1280x1024x24" bash "$work/measure.sh" "$runs" "$work/ws" "$work/ready" "$work/tiny" "$work"
