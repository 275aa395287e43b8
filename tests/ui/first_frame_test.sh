#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# What the station has loaded when its first frame is painted, with a results journal set up: Qt Widgets, but
# neither the journal's libraries (Qt SQL, libsodium) nor Qt's translations nor the audio libraries, which the
# first frame does not need and which come right after it. (The journal session test shows that the journal
# still keeps every test.)
#
# Usage: first_frame_test.sh PATH_OF_VELTBelbin PATH_OF_VELTJournal
set -u
station=$1
conductor=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%s\n' 'the conductor knows it' |
    "$conductor" init --journal "$work/journal.sqlite" --passphrase-stdin >/dev/null 2>&1 || {
    echo "FAIL: no journal made"
    exit 1
}
VELT_JOURNAL="$work/journal.sqlite" QT_QPA_PLATFORM=offscreen PULSE_SERVER=unix:/nonexistent \
    BELBIN_QUIT_AFTER_FIRST_PAINT=1 BELBIN_FIRST_FRAME_REPORT="$work/report" timeout 30 "$station" >/dev/null 2>&1
if ! grep -q '^VmHWM:' "$work/report" 2>/dev/null || ! grep -q '/libQt6Widgets\.so' "$work/report"; then
    echo "FAIL: the station wrote no report of its first frame"
    exit 1
fi

failed=0
# a pattern of a mapped file that the first frame must not have loaded, and what it is
for unexpected in '/libQt6Sql\.so:the SQL module' '/libsodium\.so:libsodium' '/sqldrivers/:an SQL driver' \
    '/qtbase_ru\.qm$:the Russian translations' '/libQt6Multimedia\.so:the audio libraries'; do
    pattern=${unexpected%%:*}
    if grep -q "$pattern" "$work/report"; then
        echo "FAIL: the first frame has loaded ${unexpected#*:}: $(grep "$pattern" "$work/report" | head -n 1)"
        failed=1
    fi
done
echo "peak at the first frame: $(grep '^VmHWM:' "$work/report")"
exit "$failed"
