#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The program on a real X server, driven by real input, twice: under openbox and without any window
# manager. Each session checks that the window covers the whole 1024 x 768 screen, that the keyboard goes
# to the English (US) group at start and to the Russian group when the identification begins, that a code
# and a surname typed in Cyrillic start the test (the pointer jumps to 500,250), that seven topics answered
# by keyboard end in the result (the pointer goes to 0,0), that on the result the context-menu key and
# Shift+F10 open the chart's menu, whose item saves the chart under the name typed, and Ctrl+S opens the save
# dialog, that the chart's save dialog browses /proc without hanging and Esc cancels it with the result kept,
# and that Esc on the start panel of a fresh start ends the program and takes its window away. The keyboard
# group that was locked when the program started comes back however it ends: English (US) after a result
# closed by Alt+F4 (under openbox) or by the close message a window manager sends (without one), and after
# Esc in the identification; Russian after Esc on the start panel, where the program had locked English
# (US). Nothing clicks into the window first: the keys must reach it at once. Without a window manager the
# About box opens by the Alt+Space menu, under openbox by F1; Esc closes it and Return leads into the
# identification; F1 opens it again after the save dialog. A screenshot of every screen is left in
# SCREENSHOT_FOLDER.
#
# Usage: xvfb_session_test.sh PATH_OF_VELTBelbin PATH_OF_xkb_group PATH_OF_close_window SCREENSHOT_FOLDER
set -u
program=$1
xkb_group=$2
close_window=$3
shots=$4
title='VELT - Опросник Белбина'

# shellcheck source=../desktop/private_xvfb.sh
. "$(dirname "$0")/../desktop/private_xvfb.sh"
start_private_xvfb

program_pid=""
wm_pid=""
# shellcheck source=../processes.sh
. "$(dirname "$0")/../processes.sh"
cleanup() {
    stop_process "$program_pid"
    stop_process "$wm_pid"
    stop_private_xvfb
}
trap cleanup EXIT

mkdir -p "$shots"
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

screenshot() { # name
    /usr/bin/import -window root "$shots/$session-$1.png"
}

window_id() {
    xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1
}
window_shown() { [ -n "$(window_id)" ]; }
about_box_shown() { [ -n "$(xdotool search --onlyvisible --name '^About$' 2>/dev/null)" ]; }
save_dialog_shown() { [ -n "$(xdotool search --onlyvisible --name '^Запись графика в файл.bmp)$' 2>/dev/null)" ]; }

# "x y width height" of a window, as the X server places it on the screen
geometry_of() { # window id
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}
covers_screen() { [ "$(geometry_of "$(window_id)")" = "0 0 1024 768" ]; }
group_is() { [ "$("$xkb_group")" = "$1" ]; }
pointer_at() { # x y
    xdotool getmouselocation | grep -q "^x:$1 y:$2 "
}

start_program() {
    # No sound server: the sounds must stay silent without delaying anything.
    PULSE_SERVER=unix:/nonexistent "$program" &
    program_pid=$!
    wait_until window_shown || { fail "$session: no window"; return 1; }
    wait_until covers_screen || fail "$session: the window does not cover the screen: $(geometry_of "$(window_id)")"
    # No click into the window: the keys must reach it at once, with or without a window manager.
    sleep 0.3
}

program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }

# The About box by Alt+Space without a window manager, by F1 under openbox (which keeps Alt+Space for its own
# menu); Esc closes it and the window gets Return back.
enter_identification() {
    if [ "$session" = bare ]; then
        open_about_box_by_system_menu
    else
        open_about_box_by_f1
    fi
    screenshot about
    xdotool key Escape
    wait_until about_box_not_shown || fail "$session: Esc did not close the About box"
    xdotool key Return
}

open_about_box_by_f1() {
    xdotool key F1
    wait_until about_box_shown || fail "$session: F1 did not open the About box"
    sleep 0.3
}

open_about_box_by_system_menu() {
    xdotool key alt+space
    sleep 0.5
    screenshot system-menu
    xdotool key Down Return
    wait_until about_box_shown || fail "$session: the About box did not open"
    sleep 0.3
}
about_box_not_shown() { ! about_box_shown; }

answer_seven_topics() {
    topic=1
    while [ "$topic" -le 7 ]; do
        xdotool type --delay 50 10
        sleep 0.2
        [ "$topic" = 1 ] && screenshot topic-answered
        xdotool key Return
        sleep 0.3
        topic=$((topic + 1))
    done
}

# The file list of the dialog must never read a file to tell its type: as root, /proc/kmsg would block the
# program for good, in the folder typed with Return as in the completer's list of "/proc/".
save_chart_into_proc() {
    xdotool mousemove 500 200 click 3
    sleep 0.3
    xdotool key Down Return
    wait_until save_dialog_shown || { fail "$session: the save dialog did not open"; return; }
    sleep 0.3
    screenshot save-dialog
    xdotool key ctrl+a
    xdotool type --delay 50 /proc
    xdotool key Return
    sleep 1
    xdotool key ctrl+a
    xdotool type --delay 50 /proc/
    sleep 1
    screenshot save-dialog-proc
    xdotool key Escape
    sleep 0.3
    save_dialog_shown && xdotool key Escape # the first closed the completer's list
    wait_until save_dialog_not_shown || fail "$session: Esc did not close the save dialog in /proc"
    # A search of the windows while the dialog's own are being destroyed can miss: look again for a while.
    wait_until window_shown || fail "$session: the result is gone after the save dialog"
    sleep 0.3
    screenshot result-after-save-dialog
    # The keys are back in the window.
    open_about_box_by_f1
    xdotool key Escape
}
save_dialog_not_shown() { ! save_dialog_shown; }

# The keys of the result screen, with the focus wherever the test left it: the menu key and Shift+F10 open the
# chart's menu (Down and Return choose its item), Ctrl+S the save dialog itself.
save_chart_by_keys() {
    saved="$shots/$session-chart-by-keys.bmp"
    rm -f "$saved"
    for keys in Menu shift+F10; do
        xdotool key "$keys"
        sleep 0.5
        screenshot "chart-menu-$keys"
        xdotool key Down Return
        wait_until save_dialog_shown || { fail "$session: $keys did not open the chart's menu"; continue; }
        sleep 0.3
        if [ "$keys" = Menu ]; then
            xdotool key ctrl+a
            xdotool type --delay 20 "$saved"
            xdotool key Return
            wait_until test -s "$saved" || fail "$session: the chart was not written to $saved"
        else
            xdotool key Escape
        fi
        wait_until save_dialog_not_shown || fail "$session: the save dialog stayed open after $keys"
        wait_until window_shown || fail "$session: the result is gone after the save dialog"
        sleep 0.3
    done
    xdotool key ctrl+s
    wait_until save_dialog_shown || fail "$session: Ctrl+S did not open the save dialog"
    sleep 0.3
    xdotool key Escape
    wait_until save_dialog_not_shown || fail "$session: Esc did not close the save dialog after Ctrl+S"
    wait_until window_shown || fail "$session: the result is gone after Ctrl+S"
    sleep 0.3
}

session_test() {
    echo "== session $session"
    setxkbmap -layout us,ru
    "$xkb_group" lock 0 >/dev/null
    start_program || return
    screenshot start-panel

    enter_identification
    wait_until group_is "Russian" || fail "$session: the group stayed $("$xkb_group")"
    sleep 0.3
    screenshot identification
    xdotool type --delay 50 'Ж-17'
    xdotool key Return
    xdotool type --delay 50 'Щукина Э.Ю.'
    sleep 0.2
    screenshot identification-typed
    xdotool mousemove 10 10
    xdotool key Return
    wait_until pointer_at 500 250 || fail "$session: the test did not start (pointer $(xdotool getmouselocation))"
    sleep 0.3
    screenshot topic-1
    # Strike out statement C: its check image, in the topic box at 10,240, lies at 952,132.
    xdotool mousemove 982 388 click 1
    xdotool mousemove 500 250
    sleep 0.2
    screenshot struck-out
    answer_seven_topics
    wait_until pointer_at 0 0 || fail "$session: the test did not end (pointer $(xdotool getmouselocation))"
    sleep 0.3
    screenshot result
    save_chart_by_keys
    save_chart_into_proc
    if [ "$session" = bare ]; then
        "$close_window" "$(window_id)"
    else
        xdotool key alt+F4
    fi
    expect_end "the close of the result" "English (US)"

    "$xkb_group" lock 1 >/dev/null
    start_program || return
    group_is "English (US)" || fail "$session: at start the group is $("$xkb_group")"
    xdotool key Escape
    expect_end "Esc on the start panel" "Russian"
    window_shown && fail "$session: the window is still there"

    "$xkb_group" lock 0 >/dev/null
    start_program || return
    xdotool key Return
    wait_until group_is "Russian" || fail "$session: the identification left the group $("$xkb_group")"
    xdotool key Escape
    expect_end "Esc in the identification" "English (US)"
}

# The program ends, and the keyboard group of before its start is locked again.
expect_end() { # what ended it, the group expected afterwards
    wait_until program_ended || fail "$session: $1 did not end the program"
    wait "$program_pid" 2>/dev/null
    program_pid=""
    group_is "$2" || fail "$session: after $1 the group is $("$xkb_group"), not $2"
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }

session=openbox
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
wait_until wm_running || fail "openbox did not start"
session_test
stop_process "$wm_pid"
wm_pid=""

session=bare
session_test

exit "$failed"
