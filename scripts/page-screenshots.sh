#!/usr/bin/env bash
# One screenshot of each page of the launcher on a fresh demo workspace, to
# look at after changing a page: under Xvfb, at the given display scale, in
# the window's opening size or in the smallest size it allows.
#   scripts/page-screenshots.sh [--scale N] [--smallest] OUTDIR
set -euo pipefail
cd "$(dirname "$0")/.."
scale=1 smallest=""
while [ $# -gt 1 ]; do
  case $1 in
    --scale) scale=$2; shift 2 ;;
    --smallest) smallest=1; shift ;;
    *) break ;;
  esac
done
out=$(realpath -m "${1:?usage: page-screenshots.sh [--scale N] [--smallest] OUTDIR}")
mkdir -p "$out"
if [ -z "${PAGES_INSIDE_XVFB:-}" ]; then
  deps=$(scripts/bootstrap.sh | tail -n1)
  cmake -S . -B build -DDUSKMERE_DEPS="$deps" >/dev/null
  cmake --build build -j"$(nproc)" --target duskmere-launcher duskmere_standin_backend >/dev/null
  exec env PAGES_INSIDE_XVFB=1 xvfb-run -a -s "-noreset -screen 0 2600x1600x24" "$0" --scale "$scale" ${smallest:+--smallest} "$out"
fi
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
python3 demo/make_workspace.py "$work/ws" >/dev/null
SDL_VIDEO_X11_SCALING_FACTOR=$scale build/app/duskmere-launcher --python "$(command -v python3)" \
  --backend build/standins/setup_backend.py --workspace "$work/ws" 2>/dev/null &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Duskmere$' | head -n1)
sleep 1
if [ -n "$smallest" ]; then
  # Xvfb has no window manager to hold the window to its minimum, so ask
  # for exactly the minimum the launcher sets in its size hints.
  read -r mw mh < <(xprop -id "$wid" WM_NORMAL_HINTS | awk '/minimum size/ {print $(NF - 2), $NF}')
  xdotool windowsize "$wid" "$mw" "$mh"
  sleep 1
fi
eval "$(xdotool getwindowgeometry --shell "$wid")"
i=0
for name in play graphics audio controls cheats setup; do
  # The navigation entries are 50 points apart, starting 85 points down.
  xdotool mousemove $((X + 60 * scale)) $((Y + (85 + 50 * i) * scale)) click 1
  sleep 0.7
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/$name.png"
  i=$((i + 1))
done
kill -TERM "$pid"
wait "$pid" || true
pid=""
echo "screenshots of the six pages at scale $scale${smallest:+, smallest window}: $out"
