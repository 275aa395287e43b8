#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmark, not a test: a key press in a point entry to the repainted total and balance (p99 of 1000
# presses), offscreen and on a private Xvfb, each without and with a results journal.
#
# Usage: keypress_benchmark.sh PATH_OF_keypress_benchmark
set -eu
benchmark=$1
export PULSE_SERVER=unix:/nonexistent
QT_QPA_PLATFORM=offscreen "$benchmark"
QT_QPA_PLATFORM=offscreen "$benchmark" --journal
# shellcheck source=../desktop/private_xvfb.sh
. "$(dirname "$0")/../desktop/private_xvfb.sh"
start_private_xvfb
"$benchmark"
"$benchmark" --journal
