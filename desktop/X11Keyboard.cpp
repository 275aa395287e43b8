// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/X11Keyboard.h"

#include "desktop/XkbGroups.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <memory>
#include <string>
#include <vector>

// After the Qt headers: Xlib defines macros (None, Bool, Status) that clash with Qt's names.
#include <X11/XKBlib.h>

namespace desktop {

namespace {

// Switches the locked keyboard group of the X display to the one that stands for a Windows layout
// identifier, and reads or sets that lock directly. An activation goes from the identifier through
// xkbLayoutForId to the keymap's names, fetched anew each time, and then through findXkbGroup to a
// 0-based group number. No state is kept here between calls, and without an X display from Qt the
// public functions do nothing.
struct KeymapNames {
    std::vector<std::string> groups;
    std::vector<std::string> symbols;
};

struct KeyboardDeleter {
    // True frees the whole description, names included, whatever the component mask says, so the
    // mask can be 0.
    void operator()(XkbDescPtr keyboard) const { XkbFreeKeyboard(keyboard, 0, True); }
};

// Xlib's string is copied and released with XFree; a null result becomes an empty string, so the
// caller's later groups keep their index.
std::string atomName(Display* display, Atom atom) {
    const std::unique_ptr<char, decltype(&XFree)> name(XGetAtomName(display, atom), &XFree);
    return name ? std::string(name.get()) : std::string();
}

KeymapNames readKeymapNames(Display* display) {
    KeymapNames names;
    const std::unique_ptr<XkbDescRec, KeyboardDeleter> keyboard(XkbAllocKeyboard());
    if (!keyboard || XkbGetNames(display, XkbGroupNamesMask | XkbSymbolsNameMask, keyboard.get()) != Success) {
        return names;
    }
    // The configured groups come first; the unused ones have no name.
    for (const Atom group : keyboard->names->groups) {
        // Stopping here keeps the index of each name equal to its group number, which findXkbGroup
        // relies on.
        if (group == None) {
            break;
        }
        names.groups.push_back(atomName(display, group));
    }
    if (keyboard->names->symbols != None) {
        names.symbols = xkbGroupSymbols(atomName(display, keyboard->names->symbols));
    }
    return names;
}

Display* applicationDisplay() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

} // namespace

void activateX11KeyboardLayout(std::string_view layoutId) {
    const auto layout = xkbLayoutForId(layoutId);
    Display* display = applicationDisplay();
    if (!layout || !display) {
        return;
    }
    const auto names = readKeymapNames(display);
    const auto group = findXkbGroup(*layout, names.groups, names.symbols);
    if (group) {
        lockX11KeyboardGroup(static_cast<unsigned>(*group));
    }
}

std::optional<unsigned> lockedX11KeyboardGroup() {
    Display* display = applicationDisplay();
    XkbStateRec state{};
    if (!display || XkbGetState(display, XkbUseCoreKbd, &state) != Success) {
        return std::nullopt;
    }
    return state.locked_group;
}

void lockX11KeyboardGroup(unsigned group) {
    if (Display* display = applicationDisplay()) {
        XkbLockGroup(display, XkbUseCoreKbd, group);
        // XkbLockGroup only queues a request in Xlib's buffer; without the flush the switch could
        // wait for later X traffic.
        XFlush(display);
    }
}

} // namespace desktop
