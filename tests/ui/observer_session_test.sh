#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# An observer's session on a real X server, driven by real input:
# - the station started with --observer, or with the setting station/mode=observer, and no journal says on its
#   start panel that an observer's assessment needs a journal, and what would start a test starts none (the
#   pointer stays where it was);
# - an observer's session with a real journal: the code of the person assessed typed in Cyrillic, Return goes to
#   the observer's field, the observer's code, Return starts the assessment (the pointer jumps to 500,250), seven
#   topics answered by keyboard end in the thanks (the pointer goes to 0,0), and the conductor's export holds it as
#   an observer's complete assessment of that person by that observer, verified.
# Screenshots are left in SCREENSHOT_FOLDER.
#
# Usage: observer_session_test.sh PATH_OF_VELTBelbin PATH_OF_VELTJournal SCREENSHOT_FOLDER PATH_OF_approve_stations
set -u
station=$1
conductor=$2
shots=$3
approver=$4
passphrase='the conductor knows it'
title='VELT - Опросник Белбина'

# shellcheck source=../desktop/private_xvfb.sh
. "$(dirname "$0")/../desktop/private_xvfb.sh"
start_private_xvfb
# Typing Cyrillic with xdotool is reliable once the server has a Russian group to map the letters to.
setxkbmap -layout us,ru

work=$(mktemp -d)
program_pid=""
cleanup() {
    stop_process "$program_pid"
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
screenshot() { /usr/bin/import -window root "$shots/observer-$1.png"; }
window_shown() { [ -n "$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null)" ]; }
pointer_at() { xdotool getmouselocation | grep -q "^x:$1 y:$2 "; }
program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }

start() { # program [argument]...: with empty settings and data, so that no journal has been set up
    env -u VELT_JOURNAL XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" PULSE_SERVER=unix:/nonexistent \
        "$@" >"$work/journal.txt" &
    program_pid=$!
    wait_until window_shown || { fail "$1: no window"; return 1; }
    sleep 0.5
}

stop() {
    xdotool key Escape
    wait_until program_ended || fail "Esc did not end the program"
    wait "$program_pid" 2>/dev/null
    program_pid=""
}

# What would start a test in any session that is not refused: a code, Enter, a second code or a surname, Enter.
try_to_start() { # name of the screenshot
    xdotool mousemove 10 10
    screenshot "$1"
    xdotool key Return
    sleep 0.3
    xdotool type --delay 50 'К-17'
    xdotool key Return
    xdotool type --delay 50 'Н-3'
    xdotool key Return
    sleep 0.5
    pointer_at 10 10 || fail "$1: a test started without a journal (pointer $(xdotool getmouselocation))"
    screenshot "$1-after-return"
}

echo "== refused without a journal, by the option and by the setting"
if start "$station" --observer; then
    try_to_start refused
    stop
fi
mkdir -p "$work/config/VELT"
printf '[station]\nmode=observer\n' >"$work/config/VELT/VELTBelbin.conf"
if start "$station"; then
    try_to_start refused-by-setting
    stop
fi
rm "$work/config/VELT/VELTBelbin.conf"

conductor_says() { # command [option]...: runs VELTJournal with the passphrase on standard input
    printf '%s\n' "$passphrase" | "$conductor" "$@" --passphrase-stdin
}

# The one test of the conductor's export, its kind and whose it is, as "name=value" lines; the station that wrote it
# approved first, as the conductor does.
exported_assessment() {
    "$approver" "$journal" "$passphrase" >/dev/null 2>&1 &&
        conductor_says export --journal "$journal" --format csv --separator , --output "$work/assessment.csv" \
            2>/dev/null &&
        /usr/bin/python3 - "$work/assessment.csv" <<'PY'
import csv, sys
with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
    rows = list(csv.DictReader(f, delimiter=","))
print("tests=%d" % len(rows))
for key in ("kind", "code", "surname", "subject_code", "complete", "verified"):
    print("%s=%s" % (key, rows[0][key] if rows else ""))
PY
}
assessment_finished() { exported_assessment | grep -qx complete=1; }

echo "== a whole assessment into a real journal"
journal="$work/journal.sqlite"
conductor_says init --journal "$journal" >/dev/null || fail "init did not make a journal"
if start env VELT_JOURNAL="$journal" "$station" --observer; then
    xdotool key Return
    sleep 0.3
    screenshot identification
    xdotool type --delay 50 'К-17'
    xdotool key Return
    sleep 0.3
    screenshot anonymity-offered
    xdotool type --delay 50 'Н-3'
    xdotool mousemove 10 10
    xdotool key Return
    wait_until pointer_at 500 250 || fail "the assessment did not start (pointer $(xdotool getmouselocation))"
    sleep 0.3
    screenshot topic-1
    topic=1
    while [ "$topic" -le 7 ]; do
        xdotool type --delay 50 10
        sleep 0.2
        xdotool key Return
        sleep 0.3
        topic=$((topic + 1))
    done
    wait_until pointer_at 0 0 || fail "the assessment did not end (pointer $(xdotool getmouselocation))"
    sleep 0.3
    screenshot thanks
    # The station writes the end in the background while it shows the thanks.
    wait_until assessment_finished || fail "the journal holds no finished assessment"
    stop_process "$program_pid"
    program_pid=""
    exported=$(exported_assessment)
    for expected in tests=1 kind=observer code=Н-3 surname= subject_code=К-17 complete=1 verified=1; do
        printf '%s\n' "$exported" | grep -qx "$expected" || fail "the export lacks $expected: $exported"
    done
fi

exit "$failed"
