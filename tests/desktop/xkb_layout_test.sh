#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Keyboard layouts on a private X server: with the groups "English (US)" and "Russian" loaded in either
# order, the desktop locks the group of the layout asked for; a layout the keymap lacks leaves the
# current group as it is. Releasing the screen locks again the group that was locked before the desktop
# was made, for the whole display.
#
# Usage: xkb_layout_test.sh PATH_OF_desktop_xkb_probe
set -u
probe=$1
# shellcheck source=private_xvfb.sh
. "$(dirname "$0")/private_xvfb.sh"
start_private_xvfb

failed=0
# keymap: setxkbmap arguments; then the probe's steps: layout identifier, group expected afterwards
check() {
    keymap=$1
    shift
    echo "== setxkbmap $keymap"
    # shellcheck disable=SC2086
    if ! timeout 10 setxkbmap $keymap; then
        echo "setxkbmap failed"
        failed=1
        return
    fi
    timeout 20 "$probe" "$@" || failed=1
}

# The identifier of a German layout (00000407) names no group of ours: the Russian group stays locked.
check "-layout us,ru" 00000419 "Russian" 00000409 "English (US)" 00000419 "Russian" 00000407 "Russian"
check "-layout ru,us" 00000409 "English (US)" 00000419 "Russian" 00000409 "English (US)"
# A variant changes the group's name ("Russian (phonetic)"); its symbols are still "ru".
check "-layout us,ru -variant ,phonetic" 00000419 "Russian (phonetic)" 00000409 "English (US)"
check "-layout us" 00000419 "English (US)" 00000409 "English (US)"
# Whatever the program locked, the group of before comes back: English (US) or Russian, first or second.
check "-layout us,ru" lock 0 00000419 "Russian" release "English (US)"
check "-layout us,ru" lock 1 00000409 "English (US)" release "Russian"
check "-layout ru,us" lock 1 00000419 "Russian" release "English (US)"
check "-layout ru,us" lock 0 00000409 "English (US)" release "Russian"

exit "$failed"
