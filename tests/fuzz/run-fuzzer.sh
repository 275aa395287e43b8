#!/usr/bin/env bash
# Builds the fuzzer of the test logic (preset "fuzz": clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for a bounded time on a copy of the starting corpus kept in the
# build folder. Exits non-zero when an input breaks a rule of the stages or the page, or crashes.
#
#   tests/fuzz/run-fuzzer.sh [build-dir] [seconds]      defaults: build/fuzz 60
#
# An input it reports can be replayed with: <build-dir>/tests/fuzz/stage_fuzzer <input file>
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/packages.sh
ensure_packages cmake ninja-build clang libclang-rt-14-dev libgtest-dev

build=${1:-build/fuzz}
seconds=${2:-60}
# Enough bytes for a whole test with detours, few enough that each input stays one short run.
max_len=256

cmake --preset fuzz -B "$build"
cmake --build "$build" --target stage_fuzzer

# The fuzzer adds what it learns to its corpus and writes what it finds: never into the repository.
corpus="$build/fuzz-corpus"
artifacts="$build/fuzz-artifacts"
mkdir -p "$corpus" "$artifacts"
cp tests/fuzz/corpus/* "$corpus/"

status=0
"$build/tests/fuzz/stage_fuzzer" "$corpus" \
    -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 || status=$?
if [ "$status" -ne 0 ]; then
    echo "The fuzzer found a failing input (exit $status); it is in $artifacts/:" >&2
    ls -l "$artifacts" >&2
fi
exit "$status"
