// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace desktop {

// In a bare X session nothing gives a window the keyboard: keys go nowhere until someone clicks into it.
// Where no window manager runs, this gives the input focus to the shown top-level window; under a window
// manager it does nothing, the manager decides. Nothing happens either off X11 or when the window is not
// shown on the screen.
void takeX11InputFocusWithoutWindowManager(unsigned long window);

} // namespace desktop
