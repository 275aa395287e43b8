// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/X11InputFocus.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <memory>
#include <optional>

// After the Qt headers: Xlib defines macros (None, Bool, Status) that clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace desktop {

namespace {

Display* applicationDisplay() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// The window named by a window's _NET_SUPPORTING_WM_CHECK property, when it has one.
std::optional<Window> supportingWindowOf(Display* display, Window window) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &items, &remaining, &data);
    const std::unique_ptr<unsigned char, decltype(&XFree)> value(data, &XFree);
    if (status != Success || type != XA_WINDOW || format != 32 || items != 1 || !value) {
        return std::nullopt;
    }
    return static_cast<Window>(*reinterpret_cast<const unsigned long*>(value.get()));
}

// A window manager that follows the EWMH names its own window on the root, and that window names itself; a
// manager that has ended leaves the root naming a window that is gone.
bool windowManagerRunning(Display* display) {
    const std::optional<Window> managers = supportingWindowOf(display, DefaultRootWindow(display));
    return managers && supportingWindowOf(display, *managers) == managers;
}

bool isViewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

} // namespace

void takeX11InputFocusWithoutWindowManager(unsigned long window) {
    Display* display = applicationDisplay();
    if (display == nullptr || windowManagerRunning(display) || !isViewable(display, window)) {
        return;
    }
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XFlush(display);
}

} // namespace desktop
