// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

namespace desktop {

// Locks the XKB group of the given Windows layout identifier on the application's X display. Nothing
// happens when the layout is not among the keymap's groups or the application does not run on X11.
void activateX11KeyboardLayout(std::string_view layoutId);

// The 0-based XKB group locked now on the application's X display; nothing where the application does not run
// on X11.
std::optional<unsigned> lockedX11KeyboardGroup();
void lockX11KeyboardGroup(unsigned group);

} // namespace desktop
