# shellcheck shell=sh
# Sourced by the test scripts that start processes of their own.

# stop_process PID: ends a process the script started and waits for it; an empty PID does nothing.
stop_process() {
    if [ -n "$1" ]; then
        kill "$1" 2>/dev/null
        wait "$1" 2>/dev/null
    fi
}
