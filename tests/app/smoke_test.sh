#!/usr/bin/env bash
# Starts the real launcher under Xvfb on a fresh demo workspace, waits for its
# window, checks that a screenshot shows a drawn window, asks it to close and
# expects exit status 0.
#   smoke_test.sh LAUNCHER MAKE_WORKSPACE STANDINS_DIR
set -euo pipefail
launcher=$1 make_workspace=$2 standins=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$make_workspace" "$work/ws" >/dev/null

cat > "$work/inside.sh" <<'INSIDE'
set -u
launcher=$1 ws=$2 standins=$3 shot=$4
# Leak checking stays with the unit tests: the GL driver and D-Bus keep
# allocations until exit, some from modules already unloaded, which no
# suppression can name. Memory errors still abort the launcher.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
"$launcher" --python "$(command -v python3)" --backend "$standins/setup_backend.py" --workspace "$ws" &
pid=$!
if ! timeout 30 xdotool search --sync --onlyvisible --name '^Duskmere$' >/dev/null; then
  echo "launcher window did not appear"; kill -KILL $pid 2>/dev/null; exit 1
fi
sleep 1.5 # a few frames
import -window root "$shot"
# SDL turns SIGTERM into a quit request, the same close request as the window's close button.
kill -TERM $pid
status=0
wait $pid || status=$?
echo "launcher exit status $status"
exit $status
INSIDE

xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/inside.sh" "$launcher" "$work/ws" "$standins" "$work/shot.png"

colours=$(convert "$work/shot.png" -format '%k' info:)
deviation=$(convert "$work/shot.png" -colorspace Gray -format '%[fx:standard_deviation]' info:)
echo "screenshot: $colours colours, standard deviation $deviation"
if [ "$colours" -lt 16 ]; then
  echo "the screenshot looks blank"; exit 1
fi
mkdir -p "${SMOKE_SHOT_DIR:-/tmp}" && cp "$work/shot.png" "${SMOKE_SHOT_DIR:-/tmp}/duskmere-smoke.png"
