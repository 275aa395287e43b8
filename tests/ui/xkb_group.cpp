// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the name of the XKB group locked now on the X server of $DISPLAY ("English (US)", "Russian").
// With "lock N" it first locks the 0-based group N. A helper of the session test under a real X server.

#include <X11/XKBlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

struct KeyboardDeleter {
    void operator()(XkbDescPtr keyboard) const { XkbFreeKeyboard(keyboard, 0, True); }
};

int printLockedGroupName(Display* display) {
    XkbStateRec state{};
    const std::unique_ptr<XkbDescRec, KeyboardDeleter> keyboard(XkbAllocKeyboard());
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success || !keyboard ||
        XkbGetNames(display, XkbGroupNamesMask, keyboard.get()) != Success) {
        std::fputs("cannot read the keyboard state\n", stderr);
        return 1;
    }
    const Atom group = keyboard->names->groups[state.locked_group];
    const std::unique_ptr<char, decltype(&XFree)> name(group ? XGetAtomName(display, group) : nullptr, &XFree);
    std::puts(name ? name.get() : "");
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("no X display\n", stderr);
        return 2;
    }
    if (argc == 3 && std::string_view(argv[1]) == "lock") {
        XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(std::atoi(argv[2])));
        XSync(display, False);
    }
    const int result = printLockedGroupName(display);
    XCloseDisplay(display);
    return result;
}
