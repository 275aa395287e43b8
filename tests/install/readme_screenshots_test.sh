#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The pictures of README, taken of the real programs on an Xvfb of the designed size (1024 x 768) without a
# window manager, driven by real input, and left in SCREENSHOT_FOLDER: the station's topic page with points
# given and a statement struck (topic.png), its result after seven topics (result.png), and the conductor's
# window on the journal the station wrote, among other tests (journal.png). Each step is checked as a
# person would see it: the window is there, the test reaches its result, the journal window opens with the
# passphrase and lists the station's test; a picture of one colour fails.
#
# Usage: readme_screenshots_test.sh PATH_OF_VELTBelbin PATH_OF_VELTJournal PATH_OF_journal_filler SCREENSHOT_FOLDER
#        PATH_OF_approve_stations
set -u
station=$1
conductor=$2
filler=$3
shots=$4
approver=$5
station_title='VELT - Опросник Белбина'
passphrase='README pictures'

# shellcheck source=../desktop/private_xvfb.sh
. "$(dirname "$0")/../desktop/private_xvfb.sh"
start_private_xvfb
# Typing Cyrillic with xdotool is reliable once the server has a Russian group to map the letters to.
setxkbmap -layout us,ru

work=$(mktemp -d)
station_pid=""
conductor_pid=""
cleanup() {
    stop_process "$station_pid"
    stop_process "$conductor_pid"
    rm -rf "$work"
    stop_private_xvfb
}
trap cleanup EXIT

mkdir -p "$shots"
rm -f "$shots/topic.png" "$shots/result.png" "$shots/journal.png"
fail() {
    echo "FAIL: $*"
    exit 1
}
window_of() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
shown() { [ -n "$(window_of "$1")" ]; }
pointer_at() { xdotool getmouselocation | grep -q "^x:$1 y:$2 "; }
# The station writes its host name into the journal, which the conductor's window shows: the pictures show a
# name of their own where a UTS namespace can be made (as root), not the name of the machine they were taken on.
as_station_host() { # command [argument]...
    if unshare --uts true 2>/dev/null; then
        unshare --uts sh -c 'hostname station-1 && exec "$@"' sh "$@"
    else
        "$@"
    fi
}
screenshot() { # name: the whole screen, which must show more than one colour
    /usr/bin/import -window root "$shots/$1.png"
    [ "$(identify -format %k "$shots/$1.png")" -gt 16 ] || fail "the picture $1 is nearly blank"
}

# A journal with a few earlier tests, so that the conductor's window has a table to show.
journal="$work/journal.sqlite"
"$filler" "$journal" 9 "$passphrase" || fail "the journal could not be filled"

echo "== the station"
VELT_JOURNAL=$journal PULSE_SERVER=unix:/nonexistent as_station_host "$station" &
station_pid=$!
wait_until shown "^$station_title\$" || fail "no station window"
sleep 0.3
xdotool key Return
sleep 0.3
xdotool type --delay 50 'Ж-17'
xdotool key Return
xdotool type --delay 50 'Щукина Э.Ю.'
xdotool mousemove 10 10
xdotool key Return
wait_until pointer_at 500 250 || fail "the test did not start"
sleep 0.3
# Topic 1: 3 and 4 points, the third statement struck; the picture shows the balance of 3 still to give.
xdotool type --delay 50 3
xdotool key Down
xdotool type --delay 50 4
xdotool key Down ctrl+Delete
sleep 0.5
screenshot topic
xdotool type --delay 50 3
xdotool key Return
sleep 0.3
# Topics 2 to 7: six points on one statement and four on the next, a different pair in each topic.
topic=2
while [ "$topic" -le 7 ]; do
    downs=$((topic % 7))
    while [ "$downs" -gt 0 ]; do
        xdotool key Down
        downs=$((downs - 1))
    done
    xdotool type --delay 50 6
    xdotool key Down
    xdotool type --delay 50 4
    xdotool key Return
    sleep 0.3
    topic=$((topic + 1))
done
wait_until pointer_at 0 0 || fail "the test did not reach its result"
xdotool mousemove 1023 767
sleep 0.5
screenshot result
# The conductor seats the next subject by closing the station; the test is in the journal already.
stop_process "$station_pid"
station_pid=""

echo "== the conductor's window"
# The conductor approves the station before reading what it wrote.
"$approver" "$journal" "$passphrase" || fail "the station could not be approved"
VELT_JOURNAL=$journal "$conductor" &
conductor_pid=$!
wait_until shown '^Пароль журнала$' || fail "no passphrase dialog"
sleep 0.3
xdotool type --delay 30 "$passphrase"
xdotool key Return
wait_until shown '^Журнал результатов — ' || fail "the journal window did not open with the passphrase"
window=$(window_of '^Журнал результатов — ')
xdotool windowmove "$window" 0 0 windowsize "$window" 1024 768
xdotool mousemove 1023 767
sleep 1
screenshot journal
list=$(printf '%s\n' "$passphrase" | "$conductor" list --journal "$journal" --passphrase-stdin)
# A header line, the nine earlier tests, and the station's, complete.
[ "$(printf '%s\n' "$list" | grep -c .)" -eq 11 ] || fail "the journal does not hold ten tests: $list"
printf '%s\n' "$list" | grep -q "$(printf 'Ж-17\tself\t\tЩукина Э.Ю.\t1\t')" || fail "the station's test is not complete: $list"
stop_process "$conductor_pid"
conductor_pid=""

echo "README pictures: passed, in $shots"
