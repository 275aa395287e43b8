#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Win32 desktop layer's test program with mingw-w64 and runs it under Wine, headless, twice:
# on a 1024 x 768 screen with the US English locale (one layout installed: 00000409) and on 1280 x 1024 with
# the Russian one (00000419). Each run has its own X server; the Wine prefix is made fresh in the build folder.
# Usage: tests/win32/run-wine-tests.sh [build-folder]     (default: build/win32)
# Exits non-zero when the build fails or any check fails.
set -euo pipefail

repository=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$repository/build/win32}
mkdir -p "$build"
build=$(cd "$build" && pwd)

packages=(g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 cmake ninja-build wine wine64 xvfb xauth libfreetype6
    libfontconfig1 libxrandr2 libxi6 libxcursor1 libxext6 libxrender1 locales)
# shellcheck source=../../scripts/packages.sh
source "$repository/scripts/packages.sh"
ensure_packages "${packages[@]}"

echo "-- building the test program"
cmake -S "$repository/tests/win32" -B "$build/program" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$repository/cmake/mingw-w64.cmake" >/dev/null
cmake --build "$build/program"
program="$build/program/win32-desktop-tests.exe"

# Wine's one keyboard layout follows the locale. The locales are compiled into the build folder, so the
# machine's own locale settings stay as they are.
export LOCPATH="$build/locale"
make_locale() {
    [ -d "$LOCPATH/$1.UTF-8" ] || localedef -i "$1" -f UTF-8 "$LOCPATH/$1.UTF-8" || [ -d "$LOCPATH/$1.UTF-8" ]
}
mkdir -p "$LOCPATH"
make_locale en_US
make_locale ru_RU

export WINEPREFIX="$build/wineprefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv=d"

xvfb_pid=""
stop_x() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
}
stop_wine() {
    if [ -d "$WINEPREFIX" ]; then
        timeout 30 wineserver -k 2>/dev/null || true
        timeout 30 wineserver -w 2>/dev/null || true
    fi
}
cleanup() {
    stop_wine
    stop_x
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A private X server on a free display (-displayfd picks it); -noreset keeps it when its last client leaves.
start_x() {
    local display_file="$build/display.num"
    rm -f "$display_file"
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$display_file" 2>"$build/xvfb.log" &
    xvfb_pid=$!
    local waited=0
    until [ -s "$display_file" ]; do
        sleep 0.1
        waited=$((waited + 1))
        [ "$waited" -lt 100 ] || { echo "Xvfb did not start" >&2; cat "$build/xvfb.log" >&2; exit 1; }
    done
    export DISPLAY=":$(cat "$display_file")"
}

echo "-- a fresh Wine prefix"
rm -rf "$WINEPREFIX"
start_x 1024x768
timeout 120 wineboot -i
# Without these a crash opens a dialog that waits for ever, and every hide or destroy of a window waits
# about 2 s for a window manager that is not there.
timeout 60 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
stop_wine
stop_x

failed_runs=0
run_tests() {
    local screen=$1 locale=$2 layout=$3 status=0
    echo "-- screen $screen, locale $locale, layout $layout"
    echo "   (the page fault that Wine reports is a child process crashing on purpose)"
    start_x "$screen"
    LC_ALL="$locale" timeout 120 wine "$program" --layout "$layout" --screen "$screen" || status=$?
    stop_wine
    stop_x
    if [ "$status" -ne 0 ]; then
        echo "-- the run on $screen with $locale failed (exit code $status)"
        failed_runs=$((failed_runs + 1))
    fi
}

run_tests 1024x768 en_US.UTF-8 00000409
run_tests 1280x1024 ru_RU.UTF-8 00000419

if [ "$failed_runs" -ne 0 ]; then
    echo "-- Win32 desktop layer: $failed_runs of 2 runs failed"
    exit 1
fi
echo "-- Win32 desktop layer: both runs passed"
