#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"
# The programs alone: the tests, and GoogleTest with them, are not needed to run the station.
cmake --preset programs
cmake --build --preset programs --target VELTBelbin VELTJournal
exec build/programs/ui/VELTBelbin
