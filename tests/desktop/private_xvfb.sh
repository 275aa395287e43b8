# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=sh
# Sourced by the tests that need a real X server: start_private_xvfb starts an Xvfb of their own, without a
# window manager, exports its DISPLAY and stops it when the test's shell exits. Its screen is $XVFB_SCREEN
# (width x height x depth), 1024x768x24 by default.

# shellcheck source=../processes.sh
. "$(dirname "$0")/../processes.sh"

xvfb_pid=""
xvfb_dir=""

stop_private_xvfb() {
    stop_process "$xvfb_pid"
    rm -rf "$xvfb_dir"
}

start_private_xvfb() {
    xvfb_dir=$(mktemp -d)
    trap stop_private_xvfb EXIT
    trap 'exit 1' INT TERM
    # A display number of its own: fixed numbers collide with other servers on the machine. Without
    # -noreset the server would forget the keymap whenever its last client leaves.
    Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp -noreset 3>"$xvfb_dir/display" 2>"$xvfb_dir/xvfb.log" &
    xvfb_pid=$!
    tries=0
    until [ -s "$xvfb_dir/display" ]; do
        tries=$((tries + 1))
        if [ "$tries" -gt 100 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
            echo "Xvfb did not start:" && cat "$xvfb_dir/xvfb.log"
            exit 1
        fi
        sleep 0.1
    done
    DISPLAY=:$(head -n 1 "$xvfb_dir/display")
    export DISPLAY
    export QT_QPA_PLATFORM=xcb
}
