#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian 12 packages the project needs, and a function that installs the missing ones.
# Sourced by run.sh and test.sh. As root it installs; as another user it prints the apt-get line to run.

BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev
    libgl-dev libx11-dev libsndfile1-dev fonts-liberation qt6-translations-l10n libqt6sql6-sqlite libqt6sql6-psql
    libsodium-dev libxlsxwriter-dev libpq-dev libzxcvbn-dev libcpp-httplib-dev zlib1g-dev libsqlite3-dev)
TEST_PACKAGES=(libgtest-dev clang libclang-rt-14-dev clang-format xvfb xauth x11-xkb-utils xdotool openbox
    imagemagick pulseaudio pulseaudio-utils sox x11-utils x11-xserver-utils time desktop-file-utils appstream lintian
    dpkg-dev file tzdata poppler-utils python3-openpyxl at-spi2-core python3-pyatspi dbus postgresql locales openssl)
# The browser page: its WebAssembly module (Emscripten, which brings Node.js) and the browser its tests drive.
WEB_PACKAGES=(emscripten nodejs chromium chromium-driver)
WINDOWS_LAYER_PACKAGES=(g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64 xvfb xauth libfreetype6 libfontconfig1
    libxrandr2 libxi6 libxcursor1 libxext6 libxrender1 locales)

missing_packages() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || echo "$package"
    done
}

ensure_packages() {
    local missing
    missing=$(missing_packages "$@" | tr '\n' ' ')
    [ -z "${missing// /}" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Some packages are missing. Run as root:"
        echo "  apt-get update && apt-get install -y --no-install-recommends $missing"
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=300 update
    # shellcheck disable=SC2086
    apt-get -o DPkg::Lock::Timeout=300 install -y --no-install-recommends $missing
}
