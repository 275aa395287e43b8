// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which group of an XKB keymap stands for a Windows keyboard layout identifier. Plain C++ without X
// headers, so that the choice is tested without an X server; X11Keyboard reads the keymap and locks the
// group.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

// How XKB names a layout: the descriptive group name of the keymap, and the layout's symbols file.
struct XkbLayoutName {
    std::string_view groupName;
    std::string_view symbols;
};

// "00000409" gives {"English (US)", "us"}, "00000419" gives {"Russian", "ru"}; any other identifier gives
// nothing.
std::optional<XkbLayoutName> xkbLayoutForId(std::string_view layoutId);

// The layout of each group, read from the symbols name of a keymap. The first part is the keyboard's base
// ("pc"); a part "name(variant):n" is the layout of group n, and the first part without an index the
// layout of group 1; parts after the layouts (e.g. "inet(evdev)") are extra keys of every group.
// Example: "pc+us+ru(phonetic):2+inet(evdev)" gives {"us", "ru"}.
std::vector<std::string> xkbGroupSymbols(std::string_view symbolsName);

// The 0-based group whose name is the layout's group name, or else the first whose symbols are the
// layout's symbols; nothing when no group matches.
std::optional<int> findXkbGroup(const XkbLayoutName& layout, std::span<const std::string> groupNames,
                                std::span<const std::string> groupSymbols);

} // namespace desktop
