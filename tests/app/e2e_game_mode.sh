#!/usr/bin/env bash
# Game mode through the real launcher on a 1280 x 800 screen with no window
# manager: a storefront's gamepad session opens the window covering the
# screen, F11 brings back the centred window and F11 again the full screen,
# the window carries the icon, body text is measured off a screenshot, and
# clicks land on what they point at in the window covering the screen.
#   e2e_game_mode.sh LAUNCHER MAKE_WORKSPACE STANDINS_DIR ARTEFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
E2E_SCREEN=1280x800 in_xvfb "$@"
launcher=$(realpath "$1") make_workspace=$(realpath "$2") standins=$(realpath "$3") art=$4
new_workspace

geometry() {
  xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x "," y " " w "x" h}'
}
# The window is moved and sized after it first shows; waits for WANT ("X,Y WxH").
wait_geometry() { # WANT WHAT
  local deadline=$((SECONDS + 30)) now
  while :; do
    now=$(geometry)
    [ "$now" = "$1" ] && { echo "$2: $now"; return 0; }
    [ $SECONDS -lt $deadline ] || fail "$2: window at $now, wanted $1"
    sleep 0.2
  done
}

start SteamGamepadUI=1
wait_geometry "0,0 1280x800" "game mode starts fullscreen"
WX=0 WY=0

# The whole output is read first: a head that stops reading early would end
# xprop with SIGPIPE, which pipefail turns into a failure at random.
icon=$(xprop -id "$wid" _NET_WM_ICON)
icon=${icon%%$'\n'*}
grep -q "Icon (64 x 64)" <<<"$icon" || fail "no 64 x 64 icon on the window: $icon"
echo "window icon: $icon"

HEADER_FULL="0 0 400 45"
FOOTER_FULL="200 700 1080 100"
NAV_FULL="0 40 260 520"
CONTENT_FULL="250 40 1030 620"
wait_text FOOTER_FULL "save automatically" 30 "fullscreen"

# Text heights: the ink of all-capital "DUSKMERE" in the header and of
# "save" (no ascender, no descender) in the footer's hint.
import -window root "$work/text.png"
cp "$work/text.png" "$art/text-heights.png"
ink_height() { # CENTRE_X CENTRE_Y HALF_WIDTH
  convert "$work/text.png" -crop "$((2 * $3))x28+$(($1 - $3))+$(($2 - 14))" +repage -colorspace Gray \
    -threshold 35% -format "%@" info: | sed 's/^[0-9]*x\([0-9]*\)+.*/\1/'
}
read -r cx cy < <(locate HEADER_FULL "DUSKMERE") || fail "no header"
capital=$(ink_height "$cx" "$cy" 30)
read -r sx sy < <(locate FOOTER_FULL "save") || fail "no footer hint"
xheight=$(ink_height "$sx" "$sy" 18)
echo "capital height ${capital} px, x-height ${xheight} px"
[ "$capital" -ge 12 ] || fail "capitals are ${capital} px, under 12"
[ "$xheight" -ge 9 ] || fail "x-height is ${xheight} px, under 9"

# While the pointer rests over a focused window, ImGui's SDL backend reads it
# as the pointer's place on the screen less SDL's idea of where the window
# stands: were SDL to believe the window still at its placed position, a
# click after the pointer settled would land 160 px left and 50 up of it.
click_settled() { # REGION PHRASE
  local at
  at=$(locate "$1" "$2") || fail "no \"$2\" in $1"
  xdotool mousemove $at
  sleep 0.5
  xdotool click 1
}
click_settled NAV_FULL "Audio"
wait_text CONTENT_FULL "apply on the next" 30 "clicked-audio"

xdotool key F11
wait_geometry "160,50 960x700" "F11 leaves fullscreen"
import -window root "$art/windowed.png"
xdotool key F11
wait_geometry "0,0 1280x800" "F11 again"
click_settled NAV_FULL "Graphics"
wait_text CONTENT_FULL "[Ww]idescreen" 30 "fullscreen-again"
stop
