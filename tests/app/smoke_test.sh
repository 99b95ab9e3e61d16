#!/usr/bin/env bash
# Starts the launcher's probe build on a fresh demo workspace on one display
# setup, waits until the window reports the scale and sizes start-up should
# have given it, keeps a screenshot, checks that it shows a drawn window of
# that size, asks the launcher to close and expects exit status 0.
#
#   smoke_test.sh SETUP PROBE MAKE_WORKSPACE STANDINS_DIR
#
# SETUP is one of
#   x11             Xvfb, scale 1
#   x11-scale2      Xvfb with SDL's X11 scaling factor 2: display scale 2 on a
#                   display of pixel density 1, so everything is drawn larger
#   wayland-scale2  headless weston at scale 2 (display scale 2, pixel
#                   density 2) while an X server is available too, as on a
#                   desktop with XWayland: the launcher must still pick Wayland
#
# The screenshot is kept as $SMOKE_SHOT_DIR/launcher-SETUP.png (default /tmp).
# Exits 77 (skipped) only when weston cannot start.
set -euo pipefail
setup=$1 probe=$2 make_workspace=$3 standins=$4

screen=1280x800
scaling=""
case $setup in
x11)
    expected="driver=x11 display-scale=1.00 pixel-density=1.00 window=960x700 pixels=960x700"
    expected+=" minimum=760x600 font-pixels=20.0 font-size=20.0" ;;
x11-scale2)
    screen=2560x1600 scaling=2
    expected="driver=x11 display-scale=2.00 pixel-density=1.00 window=1920x1400 pixels=1920x1400"
    expected+=" minimum=1520x1200 font-pixels=40.0 font-size=40.0" ;;
wayland-scale2)
    expected="driver=wayland display-scale=2.00 pixel-density=2.00 window=960x700 pixels=1920x1400"
    expected+=" minimum=760x600 font-pixels=40.0 font-size=20.0" ;;
*)
    echo "unknown setup $setup"; exit 2 ;;
esac

if [ "$setup" = wayland-scale2 ] && ! command -v weston >/dev/null; then
    echo "SKIPPED: weston is not installed (scripts/bootstrap.sh installs it)"; exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$make_workspace" "$work/ws" >/dev/null
mkdir -m 700 "$work/runtime"

cat > "$work/inside.sh" <<'INSIDE'
set -u
setup=$1 probe=$2 ws=$3 standins=$4 work=$5 expected=$6 scaling=$7
shot=$work/shot.png
# A private runtime folder: the launcher never reaches the session's own
# compositor, and weston's socket lives there.
export XDG_RUNTIME_DIR=$work/runtime
unset WAYLAND_DISPLAY
weston_pid=""
stop_weston() { [ -z "$weston_pid" ] || { kill "$weston_pid" 2>/dev/null; wait "$weston_pid" 2>/dev/null; }; }
if [ "$setup" = wayland-scale2 ]; then
    # Black background and no panel, so an empty desktop screenshots blank.
    printf '[shell]\nbackground-color=0xff000000\npanel-position=none\n' > "$work/weston.ini"
    weston --backend=headless-backend.so --use-pixman --socket=duskmere-smoke --config="$work/weston.ini" \
        --width=1280 --height=800 --scale=2 --debug > "$work/weston.log" 2>&1 &
    weston_pid=$!
    for _ in $(seq 100); do
        [ -S "$XDG_RUNTIME_DIR/duskmere-smoke" ] && break
        kill -0 "$weston_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -S "$XDG_RUNTIME_DIR/duskmere-smoke" ]; then
        echo "SKIPPED: weston could not start:"; tail -n 5 "$work/weston.log"
        stop_weston; exit 77
    fi
    export WAYLAND_DISPLAY=duskmere-smoke
fi

# Leak checking stays with the unit tests: the GL driver and D-Bus keep
# allocations until exit, some from modules already unloaded, which no
# suppression can name. Memory errors still abort the launcher.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" DUSKMERE_PROBE_FRAMES=0 \
env ${scaling:+SDL_VIDEO_X11_SCALING_FACTOR=$scaling} \
"$probe" --python "$(command -v python3)" --backend "$standins/setup_backend.py" --workspace "$ws" \
    > "$work/probe.out" 2>&1 &
pid=$!

# Sizes set by start-up reach the window a few frames later on some systems.
metrics=""
for _ in $(seq 300); do
    metrics=$(sed -n 's/^window-metrics //p' "$work/probe.out" | tail -n 1)
    [ "$metrics" = "$expected" ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
if [ "$metrics" != "$expected" ]; then
    echo "window metrics: $metrics"
    echo "expected:       $expected"
    cat "$work/probe.out"
    kill -KILL $pid 2>/dev/null; stop_weston; exit 1
fi
echo "window metrics: $metrics"
sleep 1 # a few frames at the final size
if [ "$setup" = wayland-scale2 ]; then
    (cd "$work" && weston-screenshooter >/dev/null 2>&1 && mv wayland-screenshot-*.png "$shot")
else
    import -window root "$shot"
fi
# SDL turns SIGTERM into a quit request, the same close request as the window's close button.
kill -TERM $pid
status=0
wait $pid || status=$?
stop_weston
echo "launcher exit status $status"
exit $status
INSIDE

status=0
xvfb-run -a -s "-noreset -screen 0 ${screen}x24" \
    bash "$work/inside.sh" "$setup" "$probe" "$work/ws" "$standins" "$work" "$expected" "$scaling" || status=$?
[ "$status" = 0 ] || exit "$status"

[ -r "$work/shot.png" ] || { echo "no screenshot was taken"; exit 1; }
shots=${SMOKE_SHOT_DIR:-/tmp}
mkdir -p "$shots" && cp "$work/shot.png" "$shots/launcher-$setup.png"
echo "screenshot: $shots/launcher-$setup.png"

# Everything but the window is black, so the bounding box of what is not
# black is the window (plus title bar and shadow where the client draws them),
# cut off where the window reaches past the screen's edge.
read -r pixel_w pixel_h < <(sed 's/.* pixels=\([0-9]*\)x\([0-9]*\) .*/\1 \2/' <<<"$expected")
read -r shot_w shot_h < <(identify -format '%w %h\n' "$work/shot.png")
# The black frame makes black the colour trimmed away even where the window
# covers a corner; it shifts the offsets by one.
read -r box_w box_h box_x box_y colours < <(convert "$work/shot.png" -bordercolor black -border 1 -trim \
    -format '%w %h %X %Y %k\n' info: | tr -d '+')
box_x=$((box_x - 1)) box_y=$((box_y - 1))
echo "drawn area: ${box_w}x${box_h} at $box_x,$box_y of ${shot_w}x${shot_h}, $colours colours; the window has ${pixel_w}x${pixel_h} pixels"
if [ "$colours" -lt 16 ]; then
    echo "the screenshot looks blank"; exit 1
fi
fits() { # drawn, offset, screen, window
    local want=$4
    [ $(($2 + want)) -le "$3" ] || want=$(($3 - $2))
    [ "$1" -ge "$want" ] && [ "$1" -le $(($4 + 128)) ]
}
if ! fits "$box_w" "$box_x" "$shot_w" "$pixel_w" || ! fits "$box_h" "$box_y" "$shot_h" "$pixel_h"; then
    echo "the drawn area does not match the window's size in pixels"; exit 1
fi
