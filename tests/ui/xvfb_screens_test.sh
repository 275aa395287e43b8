#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The station on real X screens of the usual sizes, each on an Xvfb of its own without a window manager:
# the window covers the screen, the window test of the screen sizes passes on it (no control outside the
# screen, texts whole), and a screenshot of the topic page is left in SCREENSHOT_FOLDER for each size, also
# at 1920 x 1080 with a device pixel ratio of 2. Then the screen's resolution changes during a test, as RandR
# changes it, from 1024 x 768 to 800 x 600 and on to 1920 x 1080 and 3840 x 2160: the window follows each
# size without a window manager, and a screenshot of each is left too.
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
    SCREEN_TEST_SIZE=3840x2160 SCREEN_TEST_RATIO=1 SCREEN_TEST_CHANGES="1024x768 800x600 1920x1080 3840x2160" \
        sh "$0" "$@" || failed=1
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

window_id() { xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1; }
window_shown() { [ -n "$(window_id)" ]; }
window_size() { xwininfo -id "$(window_id)" | awk '/Width:/ { w = $NF } /Height:/ { h = $NF } END { print w "x" h }'; }
window_size_is() { [ "$(window_size)" = "$1" ]; }

# Xvfb's screen is as large as the largest size, whose mode its output has already; each other size becomes a
# mode of the output, which RandR then sets with a screen of that size.
add_screen_mode() { # WIDTHxHEIGHT
    xrandr | grep -q "^ *$1 " && return
    width=${1%x*}
    height=${1#*x}
    xrandr --newmode "$1" 60 "$width" $((width + 8)) $((width + 16)) $((width + 24)) \
        "$height" $((height + 1)) $((height + 2)) $((height + 3)) &&
        xrandr --addmode screen "$1"
}
set_screen_size() { # WIDTHxHEIGHT
    xrandr --fb "$1" --output screen --mode "$1"
}

start_program() {
    PULSE_SERVER=unix:/nonexistent "$program" &
    program_pid=$!
    wait_until window_shown || { fail "no window"; exit 1; }
    sleep 0.5
}

start_test() {
    xdotool key Return
    sleep 0.3
    xdotool type --delay 30 K-17
    xdotool key Return
    xdotool type --delay 30 Ivanova
    xdotool key Return
    sleep 0.8
    xdotool type --delay 30 3
}

# One screen size for the whole run.
fixed_screen_test() {
    LC_ALL=ru_RU.UTF-8 "$fit_test" >"$shots/fit-$name.log" 2>&1 ||
        fail "the screen-size test failed: $(grep -E 'FAIL|Loc' "$shots/fit-$name.log")"
    start_program
    window_size_is "$size" || fail "the window is $(window_size)"
    # 3 points in entry 1, statement 2 struck by Ctrl+Delete.
    start_test
    xdotool key Down ctrl+Delete
    sleep 0.5
    /usr/bin/import -window root "$shots/topic-$name.png"
}

# The sizes of $SCREEN_TEST_CHANGES one after the other, the first at the start, the others during the test.
changing_screen_test() {
    name=changing
    for mode in $SCREEN_TEST_CHANGES; do
        add_screen_mode "$mode" || fail "RandR cannot add the mode $mode"
    done
    first=${SCREEN_TEST_CHANGES%% *}
    set_screen_size "$first" || fail "RandR cannot set $first"
    start_program
    window_size_is "$first" || fail "the window is $(window_size) on $first"
    start_test
    for mode in ${SCREEN_TEST_CHANGES#* }; do
        set_screen_size "$mode" || fail "RandR cannot set $mode"
        wait_until window_size_is "$mode" || fail "the window stayed $(window_size) on a screen of $mode"
        sleep 0.5
        /usr/bin/import -window root "$shots/changed-to-$mode.png"
    done
}

if [ -n "${SCREEN_TEST_CHANGES:-}" ]; then
    changing_screen_test
else
    fixed_screen_test
fi
exit "$status"
