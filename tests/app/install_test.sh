#!/usr/bin/env bash
# Installs the build into a temporary prefix whose name needs quoting, checks
# what was installed, then starts the installed launcher with the build's SDL
# out of reach: in its error-dialog mode without a display, and under Xvfb in
# its error-dialog mode and with the desktop entry's own command line.
#
#   install_test.sh BUILD_DIR SDL_LIBRARY_DIR BUNDLES_SDL PYTHON BACKEND WORKSPACE
#
# PYTHON, BACKEND and WORKSPACE are the desktop entry's cache variables
# (empty BACKEND or WORKSPACE: the demo defaults).
set -euo pipefail
build=$1 sdl_dir=$2 bundles_sdl=$3 python=$4 backend=$5 workspace=$6

for tool in desktop-file-validate appstreamcli readelf identify xvfb-run xdotool xwininfo; do
    command -v $tool >/dev/null || { echo "$tool is missing (scripts/bootstrap.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Space, quotes, dollar and percent all need escaping in a desktop entry.
prefix="$work/pre fix \$HOME 'q' \"d\" 100%"
cmake --install "$build" --prefix "$prefix" > "$work/install.log" || { cat "$work/install.log"; exit 1; }

fail() { echo "$*"; exit 1; }
entry="$prefix/share/applications/duskmere-launcher.desktop"
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$prefix/share/metainfo/org.duskmere.launcher.metainfo.xml" >"$work/as.log" 2>&1 ||
    { cat "$work/as.log"; fail "the AppStream metadata does not validate"; }

for size in 16 22 24 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/duskmere-launcher.png"
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "icon $icon is not ${size}x${size}"
done
python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' \
    "$prefix/share/icons/hicolor/scalable/apps/duskmere-launcher.svg" || fail "the scalable icon is not well-formed"

# The command line as a desktop would run it.
mapfile -d '' args < <(python3 "$(dirname "$0")/desktop_exec.py" "$entry")
[ -n "$backend" ] || backend="$prefix/libexec/duskmere-launcher/setup_backend.py"
[ -n "$workspace" ] || workspace="$prefix/share/duskmere-launcher/demo-workspace"
case $backend in /*) ;; *) backend="$prefix/$backend" ;; esac
case $workspace in /*) ;; *) workspace="$prefix/$workspace" ;; esac
expected=("$prefix/bin/duskmere-launcher" --python "$python" --backend "$backend" --workspace "$workspace")
if [ "${args[*]}" != "${expected[*]}" ] || [ ${#args[@]} != ${#expected[@]} ]; then
    printf 'Exec runs:    '; printf '[%s] ' "${args[@]}"; echo
    printf 'expected:     '; printf '[%s] ' "${expected[@]}"; echo
    fail "the desktop entry's command line is wrong"
fi
[ -r "$workspace/game.toml" ] || fail "the demo workspace was not made"

if [ "$bundles_sdl" = ON ]; then
    [ -n "$(find "$prefix/lib" -path '*/duskmere-launcher/libSDL3.so.0')" ] ||
        fail "SDL was not installed beside the launcher"
    runpath=$(readelf -d "$prefix/bin/duskmere-launcher" | sed -n 's/.*R\(UN\)\{0,1\}PATH.*\[\(.*\)\]/\2/p')
    case ":$runpath:" in
    *:/*) fail "the launcher's run path names an absolute folder: $runpath" ;;
    esac
fi

# Every run below sees an empty folder where the build's SDL is, when the
# system allows a private mount namespace; the run path check above stands in
# where it does not. The copy shows that the prefix does not depend on where
# it was installed.
copy="$work/moved"
cp -a "$prefix" "$copy"
hide=()
if [ "$bundles_sdl" = ON ]; then
    if unshare --user --map-root-user --mount true 2>/dev/null; then
        hide=(unshare --user --map-root-user --mount sh -c 'mount -t tmpfs none "$0" && exec "$@"' "$sdl_dir")
    else
        echo "note: no private mount namespace here, the build's SDL stays in place"
    fi
fi

cat > "$work/run.sh" <<'RUN'
# Leak checking stays with the unit tests (see smoke_test.sh).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" XDG_SESSION_TYPE=$1
shift
exec "$@"
RUN

out=$(env -u DISPLAY -u WAYLAND_DISPLAY "${hide[@]}" bash "$work/run.sh" tty \
    "$copy/bin/duskmere-launcher" --error "Disc image missing" 2>&1) && status=0 || status=$?
echo "error-dialog mode without a display: status $status"
[ "$status" = 1 ] && [[ $out == "Disc image missing"$'\n'"Cannot show error dialog: "* ]] ||
    fail "unexpected output: $out"

cat > "$work/inside.sh" <<'INSIDE'
set -u
work=$1 copy=$2; shift 2
hide=("$@")
# exec all the way down, so that the background job's pid is the launcher's.
run() { exec "${hide[@]}" bash "$work/run.sh" x11 "$@"; }
# xdotool cannot read the message box's title (a UTF8_STRING WM_NAME).
find_window() { # title, seconds, pid of the program that should show it
    local id
    for _ in $(seq $(($2 * 10))); do
        id=$(xwininfo -root -tree | awk -v t="\"$1\":" 'index($0, t) { print $1; exit }')
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$3" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

run "$copy/bin/duskmere-launcher" --error "Disc image missing" &
pid=$!
if ! box=$(find_window ReDuskmere 20 $pid); then
    echo "the error box did not appear"; kill -KILL $pid; exit 1
fi
# No window manager gives the box the keyboard.
xdotool windowfocus --sync "$box" key Return
status=0
wait $pid || status=$?
echo "error-dialog mode under Xvfb: status $status"
[ "$status" = 0 ] || exit 1

mapfile -d '' args < "$work/args"
run "${args[@]}" &
pid=$!
if ! find_window Duskmere 30 $pid >/dev/null; then
    echo "the window did not appear"; kill -KILL $pid; exit 1
fi
# The window is mapped before its first frame is drawn.
for _ in $(seq 40); do
    import -window root "$work/shot.png"
    [ "$(convert "$work/shot.png" -format '%k' info:)" -ge 16 ] && break
    sleep 0.5
done
# SDL turns SIGTERM into a quit request, the same close request as the window's close button.
kill -TERM $pid
status=0
wait $pid || status=$?
echo "desktop entry's command line under Xvfb: status $status"
exit $status
INSIDE

printf '%s\0' "${args[@]}" > "$work/args"
# -noreset: otherwise the server resets when the error box, its last client,
# closes, and may refuse the next connection meanwhile.
xvfb-run -a -s "-noreset -screen 0 1280x800x24" bash "$work/inside.sh" "$work" "$copy" "${hide[@]}"
colours=$(convert "$work/shot.png" -format '%k' info:)
[ "$colours" -ge 16 ] || fail "the installed launcher's window looks blank"
