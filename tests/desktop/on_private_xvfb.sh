#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on a private Xvfb without a window manager.
#
# Usage: on_private_xvfb.sh COMMAND [ARGUMENT]...
set -u
# shellcheck source=private_xvfb.sh
. "$(dirname "$0")/private_xvfb.sh"
start_private_xvfb
timeout 60 "$@"
