# SPDX-License-Identifier: GPL-3.0-or-later
# What the benchmarks of VELTJournal share, sourced by them: the time now, a difference of two times, and one
# run of VELTJournal ($journal) with the passphrase ($passphrase) on its standard input, its output kept in
# $dir so that the terminal costs nothing, timed in seconds.
now() { date +%s.%N; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }
timed() {
    start=$(now)
    echo "$passphrase" | "$journal" "$@" --passphrase-stdin >"$dir/out" 2>"$dir/err"
    end=$(now)
    minus "$end" "$start"
}
