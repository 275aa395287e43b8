// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/DesktopFactory.h"
#include "desktop/Win32Desktop.h"

#include <QWidget>

namespace desktop {

std::unique_ptr<Desktop> createDesktop(QWidget& window) {
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    // winId() creates the native window when it does not exist yet; on Windows it is the HWND.
    return std::make_unique<Win32Desktop>(reinterpret_cast<void*>(window.winId()));
}

} // namespace desktop
