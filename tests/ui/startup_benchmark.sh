#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up benchmark, not a test: the program's time from start to its first painted frame, its peak memory
# at that frame (as the process itself reads it from the kernel when the frame is painted) and its peak memory
# over the whole run (which ends right after that frame), side by side with a bare Qt window, both run
# alternately in one go so that the machine's state is the same for both. Prints the medians and the ratios
# (program / bare window).
#
# Usage: startup_benchmark.sh PATH_OF_VELTBelbin PATH_OF_bare_window [RUNS]
# The platform is $QT_QPA_PLATFORM (offscreen when unset); under xcb, $DISPLAY must name a running server. The
# program finds its journal as it always does: set VELT_JOURNAL to measure a station with a journal.
set -eu
program=$1
bare=$2
runs=${3:-15}
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export BELBIN_QUIT_AFTER_FIRST_PAINT=1
# No sound server: the start sound must not wait for one.
export PULSE_SERVER=unix:/nonexistent
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# one run: appends "milliseconds kilobytes-over-the-run kilobytes-at-the-first-frame" to the file
measure() { # binary, results file
    rm -f "$work/first-frame"
    start=$(date +%s%N)
    BELBIN_FIRST_FRAME_REPORT="$work/first-frame" /usr/bin/time -f %M -o "$work/rss" "$1" >/dev/null 2>&1
    end=$(date +%s%N)
    echo "$(((end - start) / 1000000)) $(cat "$work/rss") $(awk '/^VmHWM:/ { print $2 }' "$work/first-frame")" >>"$2"
}

median() { # results file, column
    cut -d ' ' -f "$2" "$1" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# A first run of each warms the disk cache.
measure "$program" "$work/warm"
measure "$bare" "$work/warm"
i=0
while [ "$i" -lt "$runs" ]; do
    measure "$program" "$work/program"
    measure "$bare" "$work/bare"
    i=$((i + 1))
done

program_ms=$(median "$work/program" 1)
program_kb=$(median "$work/program" 2)
program_frame_kb=$(median "$work/program" 3)
bare_ms=$(median "$work/bare" 1)
bare_kb=$(median "$work/bare" 2)
bare_frame_kb=$(median "$work/bare" 3)
echo "platform $QT_QPA_PLATFORM, medians of $runs runs"
echo "program:     $program_ms ms, $program_frame_kb kB peak at the first frame, $program_kb kB peak over the run"
echo "bare window: $bare_ms ms, $bare_frame_kb kB peak at the first frame, $bare_kb kB peak over the run"
awk -v pm="$program_ms" -v bm="$bare_ms" -v pk="$program_kb" -v bk="$bare_kb" -v pf="$program_frame_kb" \
    -v bf="$bare_frame_kb" 'BEGIN { printf "ratios: time %.2f (goal <= 1.15), peak memory at the first frame %.2f" \
    " (goal <= 1.15), over the run %.2f (goal <= 1.25)\n", pm / bm, pf / bf, pk / bk }'
