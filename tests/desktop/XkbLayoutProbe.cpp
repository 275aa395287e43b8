// SPDX-License-Identifier: GPL-3.0-or-later
// Activates keyboard layouts through the desktop of a window on a real X server and reads back, with
// XkbGetState, which XKB group is locked afterwards.
//
// Usage: desktop_xkb_probe [lock GROUP] STEP EXPECTED_GROUP_NAME [STEP EXPECTED_GROUP_NAME]...
// "lock GROUP" first locks the 0-based group, before the desktop is made, as another program would have left it.
// A step is a layout identifier to activate, or "release" to release the screen as the window does when it
// closes. Exit code 0 when every step leaves the expected group active.

#include "desktop/DesktopFactory.h"

#include <QApplication>
#include <QWidget>
#include <qguiapplication_platform.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

// After the Qt headers: Xlib defines macros that clash with Qt's names.
#include <X11/XKBlib.h>

namespace {

struct KeyboardDeleter {
    void operator()(XkbDescPtr keyboard) const { XkbFreeKeyboard(keyboard, 0, True); }
};

std::string lockedGroupName(Display* display) {
    XSync(display, False);
    XkbStateRec state{};
    const std::unique_ptr<XkbDescRec, KeyboardDeleter> keyboard(XkbAllocKeyboard());
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success ||
        XkbGetNames(display, XkbGroupNamesMask, keyboard.get()) != Success) {
        return "(no XKB state)";
    }
    const Atom group = keyboard->names->groups[state.locked_group];
    const std::unique_ptr<char, decltype(&XFree)> name(group == None ? nullptr : XGetAtomName(display, group), &XFree);
    return name ? std::string(name.get()) : "(unnamed group)";
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage (on X11): %s [lock GROUP] STEP EXPECTED_GROUP_NAME...\n", argv[0]);
        return 2;
    }
    int arg = 1;
    if (std::string_view(argv[1]) == "lock") {
        XkbLockGroup(x11->display(), XkbUseCoreKbd, static_cast<unsigned>(std::atoi(argv[2])));
        XSync(x11->display(), False);
        arg += 2;
    }
    QWidget window;
    const auto desktop = desktop::createDesktop(window);
    int failures = 0;
    for (; arg + 1 < argc; arg += 2) {
        if (std::string_view(argv[arg]) == "release") {
            desktop->releaseScreen();
        } else {
            desktop->activateKeyboardLayout(argv[arg]);
        }
        const std::string group = lockedGroupName(x11->display());
        const bool expected = group == argv[arg + 1];
        std::printf("%s: group \"%s\", expected \"%s\"%s\n", argv[arg], group.c_str(), argv[arg + 1],
                    expected ? "" : "  <-- wrong");
        failures += expected ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
