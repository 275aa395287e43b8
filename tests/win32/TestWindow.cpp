// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/win32/TestWindow.h"

namespace win32test {

namespace {

// Provides a real top-level window whose procedure notes each system command before the default
// handling. The constructor registers the class on first use and passes its own address to window
// creation; the procedure stores that address in the window's user data and finds the object there
// for later messages. The address stays fixed because the object cannot be copied.
constexpr const wchar_t* ClassName = L"VELTBelbinWin32Test";

void registerClassOnce() {
    // A static local is initialized once, so later windows reuse the class instead of registering
    // the name again.
    static const ATOM atom = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = TestWindow::ownProcedure();
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = ClassName;
        return RegisterClassExW(&windowClass);
    }();
    static_cast<void>(atom);
}

} // namespace

TestWindow::TestWindow() {
    registerClassOnce();
    window_ = CreateWindowExW(0, ClassName, L"VELT - test window", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300, nullptr,
                              nullptr, GetModuleHandleW(nullptr), this);
    ShowWindow(window_, SW_SHOW);
}

TestWindow::~TestWindow() {
    // Messages sent during destruction still find a whole object, because members are destroyed
    // only after this body has run.
    DestroyWindow(window_);
}

WNDPROC TestWindow::ownProcedure() {
    return &TestWindow::procedure;
}

LRESULT CALLBACK TestWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Null for messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO; those just get
    // the default handling.
    if (self != nullptr && message == WM_SYSCOMMAND) {
        self->systemCommands_.push_back(wParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace win32test
