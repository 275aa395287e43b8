#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds one fuzzer (preset "fuzz": clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer; preset
# "fuzz-journal" for the journal's, which needs Qt) and runs it for a bounded time on a corpus kept in the
# build folder, started from a copy of its starting corpus where it has one. Exits non-zero when an input
# breaks a rule, or crashes.
#
#   tests/fuzz/run-fuzzer.sh [build-dir] [seconds] [fuzzer]      defaults: build/fuzz 60 stage_fuzzer
#
# stage_fuzzer plays screen events against the test stages and the topic page; team_fuzzer plays random
# teams against the team analysis; import_fuzzer damages files of tests in the csv export's layout and
# imports them, and reads random files of norm ranks; journal_fuzzer damages a real journal (rows and bytes)
# and reads it as the conductor's program does. An input it reports can be replayed with:
#   <build-dir>/tests/fuzz/<fuzzer> <input file>
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/packages.sh
fuzz_packages=(cmake ninja-build clang libclang-rt-14-dev libgtest-dev)

build=${1:-build/fuzz}
seconds=${2:-60}
fuzzer=${3:-stage_fuzzer}
preset=fuzz
timeout=10
case "$fuzzer" in
    # Enough bytes for a whole test with detours, few enough that each input stays one short run.
    stage_fuzzer) seeds=tests/fuzz/corpus max_len=256 ;;
    # Enough bytes for the largest team refused (205 members) and a list of tests.
    team_fuzzer) seeds="" max_len=4096 ;;
    # Enough bytes for four tests of random answers, the edits and a file of norm ranks.
    import_fuzzer) seeds="" max_len=4096 ;;
    # Enough bytes for every row edit and overwrite an input may choose, each with its longest value.
    journal_fuzzer)
        # An input may make the reader derive the key at the largest costs it accepts (about 3 s).
        seeds=tests/fuzz/journal-corpus max_len=2048 preset=fuzz-journal timeout=30
        fuzz_packages+=("${BUILD_PACKAGES[@]}")
        ;;
    *) echo "Unknown fuzzer: $fuzzer" >&2; exit 2 ;;
esac
ensure_packages "${fuzz_packages[@]}"

cmake --preset "$preset" -B "$build"
cmake --build "$build" --target "$fuzzer"

# The fuzzer adds what it learns to its corpus and writes what it finds: never into the repository.
corpus="$build/$fuzzer-corpus"
artifacts="$build/$fuzzer-artifacts"
mkdir -p "$corpus" "$artifacts"
if [ -n "$seeds" ]; then
    cp "$seeds"/* "$corpus/"
fi

status=0
"$build/tests/fuzz/$fuzzer" "$corpus" \
    -max_total_time="$seconds" -max_len="$max_len" -timeout="$timeout" -rss_limit_mb=2048 -malloc_limit_mb=2048 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 || status=$?
if [ "$status" -ne 0 ]; then
    echo "The fuzzer found a failing input (exit $status); it is in $artifacts/:" >&2
    ls -l "$artifacts" >&2
fi
exit "$status"
