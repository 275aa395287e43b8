#!/bin/sh
# The station on real X screens of the usual sizes, each on an Xvfb of its own without a window manager:
# the window covers the screen, the window test of the screen sizes passes on it (no control outside the
# screen, texts whole), and a screenshot of the topic page is left in SCREENSHOT_FOLDER for each size, also
# at 1920 x 1080 with a device pixel ratio of 2.
#
# Usage: xvfb_screens_test.sh PATH_OF_VELTBelbin PATH_OF_ScreenFitTest SCREENSHOT_FOLDER
set -u
program=$1
fit_test=$2
shots=$3
title='VELT - Опросник Белбина'

if [ -z "${SCREEN_TEST_SIZE:-}" ]; then
    mkdir -p "$shots"
    failed=0
    for size in 1024x768 1920x1080 1366x768 2560x1440 3840x2160 800x600 1920x1080@2; do
        SCREEN_TEST_SIZE=${size%@*} SCREEN_TEST_RATIO=$(echo "$size@1" | cut -d @ -f 2) sh "$0" "$@" || failed=1
    done
    exit "$failed"
fi

size=$SCREEN_TEST_SIZE
name=$size-x$SCREEN_TEST_RATIO
export XVFB_SCREEN="${size}x24"
# shellcheck source=../desktop/private_xvfb.sh
. "$(dirname "$0")/../desktop/private_xvfb.sh"
start_private_xvfb
export QT_SCALE_FACTOR="$SCREEN_TEST_RATIO"
program_pid=""
cleanup() {
    stop_process "$program_pid"
    stop_private_xvfb
}
trap cleanup EXIT

status=0
fail() {
    echo "FAIL: $name: $*"
    status=1
}

LC_ALL=ru_RU.UTF-8 "$fit_test" >"$shots/fit-$name.log" 2>&1 ||
    fail "the screen-size test failed: $(grep -E 'FAIL|Loc' "$shots/fit-$name.log")"

window_id() { xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1; }
window_shown() { [ -n "$(window_id)" ]; }
PULSE_SERVER=unix:/nonexistent "$program" &
program_pid=$!
wait_until window_shown || { fail "no window"; exit 1; }
sleep 0.5
geometry=$(xwininfo -id "$(window_id)" | awk '/Width:/ { w = $NF } /Height:/ { h = $NF } END { print w "x" h }')
[ "$geometry" = "$size" ] || fail "the window is $geometry"
# 3 points in entry 1, statement 2 struck by Ctrl+Delete.
xdotool key Return
sleep 0.3
xdotool type --delay 30 K-17
xdotool key Return
xdotool type --delay 30 Ivanova
xdotool key Return
sleep 0.8
xdotool type --delay 30 3
xdotool key Down ctrl+Delete
sleep 0.5
/usr/bin/import -window root "$shots/topic-$name.png"
exit "$status"
