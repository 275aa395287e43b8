#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs every test: the format check, the platform-free libraries under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzzers for a bounded time, the Windows desktop layer under Wine, and
# the whole program's tests (warnings as errors) through CTest, with a PostgreSQL server of their own for
# the journal's tests on a server.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_PACKAGES[@]}" "${WINDOWS_LAYER_PACKAGES[@]}"
# Debian's nodejs comes without npm; other builds of Node.js bring their own.
command -v npm >/dev/null || ensure_packages npm

jobs=$(nproc)

# The tests never read or write the settings, data and dialog history of whoever runs them (a file dialog
# remembers the last folder it showed, a program its journal location), and none of theirs leaks in.
test_home=$(mktemp -d)
trap 'rm -rf "$test_home"' EXIT
export XDG_CONFIG_HOME="$test_home/config" XDG_DATA_HOME="$test_home/data" XDG_CACHE_HOME="$test_home/cache" \
    XDG_STATE_HOME="$test_home/state"
unset VELT_JOURNAL
# Nor their home: Qt's test mode keeps its settings under ~/.qttest, whatever XDG says, and a D-Bus session
# launched for an X display leaves its address under ~/.dbus.
mkdir "$test_home/home"
export HOME="$test_home/home"
# One UTF-8 locale, whatever the user's: the window tests find the station's window by its Cyrillic title,
# which the X tools match only in a UTF-8 locale. A test that needs another locale sets it for itself.
unset "${!LC_@}" LANGUAGE
export LANG=C.UTF-8

echo "== format"
git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run -Werror

echo "== licence of every source file"
unlicensed=$(git ls-files '*.h' '*.cpp' '*.sh' '*.py' '*.cmake' 'CMakeLists.txt' '*/CMakeLists.txt' '*.rc' '.ci/run' |
    xargs grep -L 'SPDX-License-Identifier: GPL-3.0-or-later' || true)
if [ -n "$unlicensed" ]; then
    echo "These files lack the line SPDX-License-Identifier: GPL-3.0-or-later:" >&2
    echo "$unlicensed" >&2
    exit 1
fi

echo "== includes by folder, each folder only of those below it"
python3 scripts/check-includes.py

echo "== platform-free libraries under sanitizers"
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

echo "== fuzzer"
bash tests/fuzz/run-fuzzer.sh build/fuzz "${FUZZ_SECONDS:-60}"

echo "== fuzzers of the team analysis and of tests brought in"
bash tests/fuzz/run-fuzzer.sh build/fuzz "${TEAM_FUZZ_SECONDS:-20}" team_fuzzer
bash tests/fuzz/run-fuzzer.sh build/fuzz "${IMPORT_FUZZ_SECONDS:-20}" import_fuzzer

echo "== fuzzer of the journal reader"
bash tests/fuzz/run-fuzzer.sh build/fuzz-journal "${JOURNAL_FUZZ_SECONDS:-45}" journal_fuzzer

echo "== Windows desktop layer under Wine"
bash tests/win32/run-wine-tests.sh build/win32

echo "== the browser page's WebAssembly module and the browser tests' packages"
emcmake cmake --preset wasm
cmake --build --preset wasm -j "$jobs"
npm ci --prefix tests/web --no-audit --no-fund

echo "== the program"
cmake --preset dev
cmake --build --preset dev -j "$jobs"
# The journal's tests on a server fail rather than skip should the server not be there.
export BELBIN_REQUIRE_POSTGRES=1
bash tests/postgres/with-postgres.sh ctest --preset dev -j "$jobs"
