#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"
cmake --preset release
cmake --build --preset release --target VELTBelbin
exec build/release/ui/VELTBelbin
