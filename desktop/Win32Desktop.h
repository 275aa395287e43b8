// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The desktop on Windows: the taskbar, keyboard layouts, the system menu, absolute mouse input, the sounds
// and bitmaps of the program's own resources. It knows nothing of Qt: it acts on a native top-level window
// handle, so it is built and tested with a bare Win32 window too. <windows.h> stays inside the .cpp file.

#include "desktop/Desktop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace desktop {

// The coordinates of absolute mouse input, where 0..65535 spans the screen.
struct AbsoluteMousePosition {
    std::uint32_t dx = 0;
    std::uint32_t dy = 0;
    bool operator==(const AbsoluteMousePosition&) const = default;
};

// dx = 65535 / screenWidth * x and dy likewise, in floating point in that order, each rounded to the
// nearest integer with halves going to the even neighbour. Example: a 512-pixel-wide screen and x = 768
// give 98302.5, so dx = 98302; x = 256 gives 32767.5, so dx = 32768.
AbsoluteMousePosition absoluteMousePosition(std::uint16_t x, std::uint16_t y, int screenWidth, int screenHeight);

// The name under which a sound is played from the resources: the start sound is asked for as "ID_start".
// Resource names are matched without regard to case, so both name the same WAVE resource.
std::string soundPlayName(std::string_view resourceName);

class Win32Desktop final : public Desktop {
public:
    // nativeWindow is the HWND of the program's top-level window; it must outlive this object.
    explicit Win32Desktop(void* nativeWindow);
    ~Win32Desktop() override;
    Win32Desktop(const Win32Desktop&) = delete;
    Win32Desktop& operator=(const Win32Desktop&) = delete;

    void takeOverScreen() override;
    void releaseScreen() override;
    void activateKeyboardLayout(std::string_view layoutId) override;
    void addAboutCommand(std::function<void()> onAbout) override;
    void takeInputFocus() override;
    void movePointerTo(std::uint16_t x, std::uint16_t y) override;
    void playSound(std::string_view resourceName) override;
    Bitmap loadBitmap(std::string_view resourceName) override;

private:
    // Our window procedure in front of the window's own: the About command and the end of the session.
    class WindowSubclass;
    WindowSubclass& subclass();

    void* window_;
    std::unique_ptr<WindowSubclass> subclass_;
};

} // namespace desktop
