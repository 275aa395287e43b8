// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/DesktopFactory.h"

#include "desktop/X11Desktop.h"

namespace desktop {

// Makes the X11 desktop for the window; the caller owns it.
std::unique_ptr<Desktop> createDesktop(QWidget& window) {
    return std::make_unique<X11Desktop>(window);
}

} // namespace desktop
