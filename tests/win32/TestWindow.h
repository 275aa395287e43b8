// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#define NOMINMAX 1
#define WIN32_LEAN_AND_MEAN 1
#include <windows.h>

#include <vector>

namespace win32test {

// A top-level window standing in for the program's main window. Its own window procedure records the system
// commands that reach it and leaves every message to DefWindowProcW, as a toolkit's window would.
class TestWindow {
public:
    TestWindow();
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND handle() const { return window_; }
    static WNDPROC ownProcedure();
    const std::vector<WPARAM>& systemCommandsSeen() const { return systemCommands_; }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    std::vector<WPARAM> systemCommands_;
};

} // namespace win32test
