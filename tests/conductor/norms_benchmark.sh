#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Times VELTJournal norms create over a journal of many tests made by journal_filler, beyond the one key
# derivation it pays (norms list on the same journal, which holds no set yet), and what the rank columns add
# to a csv export. Not a test: run by hand on a release build.
#   sh tests/conductor/norms_benchmark.sh build/release [COUNT] [EXPORTED]
set -eu
build=$1
count=${2:-100000}
exported=${3:-10000}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
journal="$build/conductor/VELTJournal"
passphrase=benchmark

. "$(dirname "$0")/benchmark_timing.sh"

"$build/tests/conductor/journal_filler" "$dir/many.sqlite" "$count" "$passphrase"
base=$(timed norms list --journal "$dir/many.sqlite")
made=$(timed norms create --name first --journal "$dir/many.sqlite")
echo "norms create over $count tests: $made s, beyond opening (norms list: $base s) $(minus "$made" "$base") s"

"$build/tests/conductor/journal_filler" "$dir/some.sqlite" "$exported" "$passphrase"
plain=$(timed export --format csv --output "$dir/plain.csv" --journal "$dir/some.sqlite")
timed norms create --name first --journal "$dir/some.sqlite" >/dev/null
ranked=$(timed export --format csv --output "$dir/ranked.csv" --journal "$dir/some.sqlite")
echo "export of $exported tests: $plain s without norms, $ranked s with the rank columns: $(minus "$ranked" "$plain") s more"
