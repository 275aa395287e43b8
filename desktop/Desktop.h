// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The desktop effects of the program, one implementation per platform (chosen by CMake): taking over
// the screen, keyboard layouts, the extra system-menu command, the input focus, pointer placement, the two
// sounds and the two check bitmaps. Plain C++: the Win32 implementation is built and tested without Qt.
//
// The results of the desktop calls never matter to the program: a layout that is not installed, a
// missing taskbar or a silent sound device leave the program running as before.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace desktop {

// Resource names, as the program's resources hold them.
inline constexpr std::string_view StartSound = "ID_START";
inline constexpr std::string_view FinishSound = "ID_FINISH";
inline constexpr std::string_view TickBitmap = "CHECKBOX";
inline constexpr std::string_view EmptyBoxBitmap = "UNCHECKBOX";

// Command number of the "О программе" item of the window's system menu.
inline constexpr unsigned AboutCommand = 1025;

// A bitmap of the program's resources, 32-bit 0xAARRGGBB pixels, rows top to bottom.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // Before the window is first shown: make it cover the screen (hiding the desktop's panels or taskbar).
    virtual void takeOverScreen() = 0;
    // When the window closes, however it closes: give the desktop back.
    virtual void releaseScreen() = 0;
    // layoutId is a Windows keyboard layout identifier such as "00000409" (US English) or "00000419" (Russian).
    virtual void activateKeyboardLayout(std::string_view layoutId) = 0;
    // Adds the item "О программе" to the window's system menu; choosing it calls onAbout.
    virtual void addAboutCommand(std::function<void()> onAbout) = 0;
    // After the window is first shown and whenever a dialog of its own closes: the keys go to the window even
    // where no window manager gives it the input focus.
    virtual void takeInputFocus() = 0;
    // Screen pixels.
    virtual void movePointerTo(std::uint16_t x, std::uint16_t y) = 0;
    // Starts a sound resource and returns at once; a new sound replaces one still playing.
    virtual void playSound(std::string_view resourceName) = 0;
    // An empty bitmap when the resource is missing.
    virtual Bitmap loadBitmap(std::string_view resourceName) = 0;
};

} // namespace desktop
