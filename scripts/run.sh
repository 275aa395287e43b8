#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the two programs and starts the station.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"
# The programs alone: the tests, and GoogleTest with them, are not needed to run the station.
cmake --preset programs
cmake --build --preset programs --target VELTBelbin VELTJournal
station=build/programs/ui/VELTBelbin
conductor=build/programs/conductor/VELTJournal
echo "Станция тестирования: $station"
echo "Программа проводящего (журнал результатов): $conductor"
# Without a display Qt aborts with a message about reinstalling, which misleads: the build is fine. A platform
# chosen by QT_QPA_PLATFORM (offscreen, wayland) needs no X display.
if [ -z "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Нет графического дисплея (DISPLAY не задан): программа собрана в $station; запустите ее в графическом сеансе" >&2
    exit 1
fi
exec "$station"
