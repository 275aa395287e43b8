#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The station with a results journal on a real X server, driven by real input:
# - killed with SIGKILL after three topics, it leaves the test in the journal as incomplete with exactly
#   those three topics (each was written when Continue scored it);
# - on a full file system the test still runs to its result, where one warning box tells the conductor that
#   the result was not written (as root, with a 1 MB tmpfs; skipped where mounting is not allowed);
# - with the journal moved away after three topics, the result warns, and once the journal is back the
#   station writes the rest by itself: the journal holds the whole test, complete.
# Screenshots are left in SCREENSHOT_FOLDER.
#
# Usage: journal_session_test.sh PATH_OF_VELTBelbin PATH_OF_VELTJournal SCREENSHOT_FOLDER PATH_OF_approve_stations
set -u
station=$1
conductor=$2
shots=$3
approver=$4
title='VELT - Опросник Белбина'
passphrase='the conductor knows it'

# shellcheck source=../desktop/private_xvfb.sh
. "$(dirname "$0")/../desktop/private_xvfb.sh"
start_private_xvfb
# Typing Cyrillic with xdotool is reliable once the server has a Russian group to map the letters to.
setxkbmap -layout us,ru

work=$(mktemp -d)
station_pid=""
mounted=""
cleanup() {
    [ -n "$station_pid" ] && kill -9 "$station_pid" 2>/dev/null
    [ -n "$mounted" ] && umount -l "$mounted"
    rm -rf "$work"
    stop_private_xvfb
}
trap cleanup EXIT

mkdir -p "$shots"
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
screenshot() { /usr/bin/import -window root "$shots/journal-$1.png"; }
visible_windows() { xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | wc -l; }
window_shown() { [ "$(visible_windows)" -ge 1 ]; }
warning_shown() { [ "$(visible_windows)" -ge 2 ]; }
warning_gone() { [ "$(visible_windows)" -eq 1 ]; }
pointer_at() { xdotool getmouselocation | grep -q "^x:$1 y:$2 "; }

conductor_says() { # command [option]...: runs VELTJournal with the passphrase on standard input
    # A conductor reads the journal once the station that writes to it is approved.
    if [ "$1" != init ]; then
        "$approver" "$journal" "$passphrase" || return 1
    fi
    printf '%s\n' "$passphrase" | "$conductor" "$@" --passphrase-stdin
}

start_station() { # journal
    VELT_JOURNAL=$1 XDG_DATA_HOME="$work/data" PULSE_SERVER=unix:/nonexistent "$station" &
    station_pid=$!
    wait_until window_shown || { fail "no station window"; return 1; }
    sleep 0.3
}

start_test() {
    xdotool key Return
    sleep 0.3
    xdotool type --delay 50 'Ж-17'
    xdotool key Return
    xdotool type --delay 50 'Щукина Э.Ю.'
    xdotool mousemove 10 10
    xdotool key Return
    wait_until pointer_at 500 250 || fail "the test did not start"
    sleep 0.3
}

answer_topics() { # count: ten points on the first statement of each
    answered=0
    while [ "$answered" -lt "$1" ]; do
        xdotool type --delay 50 10
        sleep 0.2
        xdotool key Return
        sleep 0.3
        answered=$((answered + 1))
    done
}

# Row 1 of the one test in a CSV export, as "name=value" lines.
exported_test() { # csv file
    /usr/bin/python3 - "$1" <<'PY'
import csv, sys
with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
    rows = list(csv.DictReader(f, delimiter=","))
print("tests=%d" % len(rows))
for key, value in (rows[0].items() if rows else []):
    print("%s=%s" % (key, value))
PY
}

third_topic_written() {
    conductor_says export --journal "$journal" --format csv --separator , --output "$work/running.csv" &&
        exported_test "$work/running.csv" | grep -qx T3S1=10
}

echo "== killed after three topics"
journal="$work/journal.sqlite"
conductor_says init --journal "$journal" >/dev/null || fail "init did not make a journal"
start_station "$journal" && {
    start_test
    answer_topics 3
    screenshot topic-4
    # On a loaded machine the keys may still be on their way: kill once the third topic is in the journal.
    wait_until third_topic_written || fail "the third topic never reached the journal"
    kill -9 "$station_pid"
    wait "$station_pid" 2>/dev/null
    station_pid=""
    conductor_says export --journal "$journal" --format csv --separator , --output "$work/killed.csv" ||
        fail "the journal cannot be exported after the kill"
    exported=$(exported_test "$work/killed.csv")
    # The topics never reached are empty cells, not zeros.
    for expected in tests=1 code=Ж-17 surname='Щукина Э.Ю.' complete=0 T1S1=10 T2S1=10 T3S1=10 T4S1= T7S1=; do
        printf '%s\n' "$exported" | grep -qx "$expected" || fail "after the kill the journal lacks $expected"
    done
}

close_warnings() { # the warning boxes, one Return each
    for _ in 1 2 3; do
        warning_gone && return 0
        xdotool key Return
        sleep 0.5
    done
    warning_gone
}

whole_test_written() {
    conductor_says export --journal "$journal" --format csv --separator , --output "$work/whole.csv" &&
        exported_test "$work/whole.csv" | grep -qx complete=1 &&
        exported_test "$work/whole.csv" | grep -qx T7S1=10
}

echo "== the journal moved away after three topics and back after the result"
journal="$work/moved.sqlite"
conductor_says init --journal "$journal" >/dev/null || fail "init did not make a journal"
start_station "$journal" && {
    start_test
    answer_topics 3
    wait_until third_topic_written || fail "the third topic never reached the journal"
    mv "$journal" "$journal.away"
    answer_topics 4
    wait_until pointer_at 0 0 || fail "the test did not reach its result with the journal away"
    wait_until warning_shown || fail "no warning box on the result screen"
    sleep 0.3
    screenshot moved-journal-warning
    mv "$journal.away" "$journal"
    close_warnings || fail "the warning boxes stayed after Return"
    # The station tries again by itself, at growing intervals of up to half a minute.
    written=""
    for _ in 1 2 3 4; do
        wait_until whole_test_written && written=1 && break
    done
    [ -n "$written" ] || fail "the rest of the test never reached the journal once it was back"
    exported=$(exported_test "$work/whole.csv")
    for expected in tests=1 code=Ж-17 complete=1 T1S1=10 T3S1=10 T4S1=10 T7S1=10; do
        printf '%s\n' "$exported" | grep -qx "$expected" || fail "after the journal came back it lacks $expected"
    done
    kill "$station_pid"
    wait "$station_pid" 2>/dev/null
    station_pid=""
}

echo "== a full file system"
mkdir -p "$work/full"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=1m tmpfs "$work/full" 2>/dev/null; then
    mounted="$work/full"
    journal="$work/full/journal.sqlite"
    conductor_says init --journal "$journal" >/dev/null || fail "init did not make a journal on the small disk"
    dd if=/dev/zero of="$work/full/filler" bs=4k 2>/dev/null
    start_station "$journal" && {
        start_test
        answer_topics 7
        wait_until pointer_at 0 0 || fail "the test did not reach its result on a full disk"
        wait_until warning_shown || fail "no warning box on the result screen"
        sleep 0.3
        screenshot full-disk-warning
        xdotool key Return
        sleep 0.5
        wait_until warning_gone || fail "the warning box stayed after Return"
        wait_until window_shown || fail "the result is gone after the warning"
        kill "$station_pid"
        wait "$station_pid" 2>/dev/null
        station_pid=""
    }
else
    echo "SKIP: mounting a tmpfs is not allowed here"
fi

[ "$failed" -eq 0 ] && echo "journal session: passed"
exit "$failed"
