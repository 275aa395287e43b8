#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Times VELTJournal list and export on a journal of many tests made by journal_filler, and the one key
# derivation each of them pays, measured on an empty journal. Not a test: run by hand on a release build.
#   sh tests/conductor/list_export_benchmark.sh build/release [COUNT]
set -eu
build=$1
count=${2:-10000}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
journal="$build/conductor/VELTJournal"
passphrase=benchmark

. "$(dirname "$0")/benchmark_timing.sh"
best_of_three() {
    best=
    for _ in 1 2 3; do
        t=$(timed "$@")
        if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
    done
    echo "$best"
}

start=$(now)
"$build/tests/conductor/journal_filler" "$dir/full.sqlite" "$count" "$passphrase"
echo "made a journal of $count tests in $(minus "$(now)" "$start") s ($(du -h "$dir/full.sqlite" | cut -f1))"
"$build/tests/conductor/journal_filler" "$dir/empty.sqlite" 0 "$passphrase"

base=$(best_of_three list --journal "$dir/empty.sqlite")
echo "list of an empty journal (start-up + one derivation): $base s"
for command in "list" "export --format csv --output $dir/tests.csv" "export --format csv-long --output $dir/long.csv"; do
    # shellcheck disable=SC2086
    t=$(best_of_three $command --journal "$dir/full.sqlite")
    echo "$command: $t s, beyond the derivation $(minus "$t" "$base") s"
done
echo "lines: csv $(wc -l <"$dir/tests.csv"), csv-long $(wc -l <"$dir/long.csv")"
