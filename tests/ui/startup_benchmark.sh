#!/bin/sh
# Start-up benchmark, not a test: the program's time from start to its first painted frame and its peak
# memory, side by side with a bare Qt window, both run alternately in one go so that the machine's state
# is the same for both. Prints the medians and the two ratios (program / bare window).
#
# Usage: startup_benchmark.sh PATH_OF_VELTBelbin PATH_OF_bare_window [RUNS]
# The platform is $QT_QPA_PLATFORM (offscreen when unset); under xcb, $DISPLAY must name a running server.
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

# one run: appends "milliseconds kilobytes" to the file
measure() { # binary, results file
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$work/rss" "$1" >/dev/null 2>&1
    end=$(date +%s%N)
    echo "$(((end - start) / 1000000)) $(cat "$work/rss")" >>"$2"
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
bare_ms=$(median "$work/bare" 1)
bare_kb=$(median "$work/bare" 2)
echo "platform $QT_QPA_PLATFORM, medians of $runs runs"
echo "program:     $program_ms ms, $program_kb kB peak"
echo "bare window: $bare_ms ms, $bare_kb kB peak"
awk -v pm="$program_ms" -v bm="$bare_ms" -v pk="$program_kb" -v bk="$bare_kb" \
    'BEGIN { printf "ratios: time %.2f (goal <= 1.15), peak memory %.2f (goal <= 1.25)\n", pm / bm, pk / bk }'
