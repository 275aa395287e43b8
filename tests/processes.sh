# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=sh
# Sourced by the test scripts that start processes of their own and wait for them.

# stop_process PID: ends a process the script started and waits for it; an empty PID does nothing.
stop_process() {
    if [ -n "$1" ]; then
        kill "$1" 2>/dev/null
        wait "$1" 2>/dev/null
    fi
}

# wait_until COMMAND [ARGUMENT]...: waits up to about ten seconds for a command to succeed.
wait_until() {
    tries=0
    until "$@" >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ "$tries" -le 50 ] || return 1
        sleep 0.2
    done
}
