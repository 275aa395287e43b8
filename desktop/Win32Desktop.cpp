// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/Win32Desktop.h"

#define NOMINMAX 1 // spelled as libstdc++ spells it, so the two definitions agree
#define WIN32_LEAN_AND_MEAN 1
#include <windows.h>

#include <mmsystem.h> // needs <windows.h> first

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <utility>

namespace desktop {

namespace {

// Absolute coordinates (0..65535 over the screen) and a move, as mouse_event expects them together.
constexpr DWORD AbsoluteMove = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
constexpr double AbsoluteRange = 65535.0;
// Position 0xFFFF is past every item, so InsertMenu appends.
constexpr UINT MenuEnd = 0xFFFF;
constexpr const wchar_t* AboutItemText = L"О программе";
// Window properties of our window procedure: the object it reports to, and the procedure it passes messages on to.
constexpr const wchar_t* SubclassProperty = L"VELTBelbin.Win32Desktop";
constexpr const wchar_t* PreviousProcedureProperty = L"VELTBelbin.Win32Desktop.Previous";

// Worked out rather than left to std::nearbyint, which follows whatever rounding mode a library may have set.
double roundHalfToEven(double value) {
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction != 0.5) {
        return fraction < 0.5 ? below : below + 1.0;
    }
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

std::uint32_t absoluteCoordinate(std::uint16_t pixel, int screenSize) {
    return static_cast<std::uint32_t>(roundHalfToEven(AbsoluteRange / screenSize * pixel));
}

HINSTANCE programInstance() {
    return GetModuleHandleW(nullptr);
}

HWND asWindow(void* nativeWindow) {
    return static_cast<HWND>(nativeWindow);
}

// --- the taskbar, and giving it back when the program ends without closing its window ---------------------

// Process-wide, because the handlers of an abnormal end have no object to ask.
std::atomic<bool> screenTaken{false};
LPTOP_LEVEL_EXCEPTION_FILTER previousExceptionFilter = nullptr;
std::terminate_handler previousTerminateHandler = nullptr;

void showTaskbar(bool shown) {
    ShowWindow(FindWindowA("Shell_TrayWnd", nullptr), shown ? SW_SHOW : SW_HIDE);
}

void giveBackTaskbarIfTaken() {
    if (screenTaken.exchange(false)) {
        showTaskbar(true);
    }
}

LONG WINAPI giveBackOnUnhandledException(EXCEPTION_POINTERS* exception) {
    giveBackTaskbarIfTaken();
    return previousExceptionFilter != nullptr ? previousExceptionFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

[[noreturn]] void giveBackOnTerminate() {
    giveBackTaskbarIfTaken();
    if (previousTerminateHandler != nullptr) {
        previousTerminateHandler();
    }
    std::abort();
}

// Ctrl+C, Ctrl+Break, closing the console, logoff and shutdown all end the process by default: let them.
BOOL WINAPI giveBackOnConsoleEvent(DWORD) {
    giveBackTaskbarIfTaken();
    return FALSE;
}

void guardAgainstAbnormalEnd() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        previousExceptionFilter = SetUnhandledExceptionFilter(giveBackOnUnhandledException);
        previousTerminateHandler = std::set_terminate(giveBackOnTerminate);
        SetConsoleCtrlHandler(giveBackOnConsoleEvent, TRUE);
    });
}

// Windows asks before a logoff (which may still be cancelled) and then tells whether it happens.
void followSessionEnd(UINT message, WPARAM wParam) {
    if (!screenTaken) {
        return;
    }
    const bool cancelled = message == WM_ENDSESSION && wParam == FALSE;
    showTaskbar(!cancelled);
}

} // namespace

AbsoluteMousePosition absoluteMousePosition(std::uint16_t x, std::uint16_t y, int screenWidth, int screenHeight) {
    return {absoluteCoordinate(x, screenWidth), absoluteCoordinate(y, screenHeight)};
}

std::string soundPlayName(std::string_view resourceName) {
    return resourceName == StartSound ? "ID_start" : std::string(resourceName);
}

// --- the window procedure ---------------------------------------------------------------------------------

class Win32Desktop::WindowSubclass {
public:
    explicit WindowSubclass(HWND window) : window_(window) {
        SetPropW(window_, SubclassProperty, this);
        SetPropW(window_, PreviousProcedureProperty,
                 reinterpret_cast<HANDLE>(GetWindowLongPtrW(window_, GWLP_WNDPROC)));
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowSubclass::procedure));
    }
    ~WindowSubclass() { detach(); }
    WindowSubclass(const WindowSubclass&) = delete;
    WindowSubclass& operator=(const WindowSubclass&) = delete;

    void setOnAbout(std::function<void()> onAbout) { onAbout_ = std::move(onAbout); }

private:
    // The procedure, reading everything from the window's properties, outlives this object when another
    // subclass was put in front of it later (restoring ours would cut that one off): it then only passes on.
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        const auto previous = reinterpret_cast<WNDPROC>(GetPropW(window, PreviousProcedureProperty));
        if (auto* self = static_cast<WindowSubclass*>(GetPropW(window, SubclassProperty))) {
            self->handle(message, wParam);
        }
        return CallWindowProcW(previous, window, message, wParam, lParam);
    }

    void handle(UINT message, WPARAM wParam) {
        if (message == WM_SYSCOMMAND && wParam == AboutCommand && onAbout_) {
            onAbout_();
        } else if (message == WM_QUERYENDSESSION || message == WM_ENDSESSION) {
            followSessionEnd(message, wParam);
        } else if (message == WM_NCDESTROY) {
            detach();
        }
    }

    void detach() {
        if (window_ == nullptr) {
            return;
        }
        RemovePropW(window_, SubclassProperty);
        if (GetWindowLongPtrW(window_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&WindowSubclass::procedure)) {
            SetWindowLongPtrW(window_, GWLP_WNDPROC,
                              reinterpret_cast<LONG_PTR>(RemovePropW(window_, PreviousProcedureProperty)));
        }
        window_ = nullptr;
    }

    HWND window_;
    std::function<void()> onAbout_;
};

// --- the desktop ------------------------------------------------------------------------------------------

Win32Desktop::Win32Desktop(void* nativeWindow) : window_(nativeWindow) {}

Win32Desktop::~Win32Desktop() {
    giveBackTaskbarIfTaken();
}

Win32Desktop::WindowSubclass& Win32Desktop::subclass() {
    if (!subclass_) {
        subclass_ = std::make_unique<WindowSubclass>(asWindow(window_));
    }
    return *subclass_;
}

void Win32Desktop::takeOverScreen() {
    guardAgainstAbnormalEnd();
    subclass();
    screenTaken = true;
    showTaskbar(false);
}

void Win32Desktop::releaseScreen() {
    screenTaken = false;
    showTaskbar(true);
}

void Win32Desktop::activateKeyboardLayout(std::string_view layoutId) {
    LoadKeyboardLayoutA(std::string(layoutId).c_str(), KLF_ACTIVATE);
}

void Win32Desktop::addAboutCommand(std::function<void()> onAbout) {
    subclass().setOnAbout(std::move(onAbout));
    HMENU menu = GetSystemMenu(asWindow(window_), FALSE);
    InsertMenuW(menu, MenuEnd, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    InsertMenuW(menu, MenuEnd, MF_BYPOSITION | MF_STRING, AboutCommand, AboutItemText);
}

// Windows activates a window when it is first shown and gives the activation back to a dialog's owner when
// the dialog closes: there is always a window manager to do it.
void Win32Desktop::takeInputFocus() {}

void Win32Desktop::movePointerTo(std::uint16_t x, std::uint16_t y) {
    const AbsoluteMousePosition position =
        absoluteMousePosition(x, y, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    mouse_event(AbsoluteMove, position.dx, position.dy, 0, 0);
}

void Win32Desktop::playSound(std::string_view resourceName) {
    // Without SND_NOSTOP an asynchronous sound cuts off the one still playing.
    PlaySoundA(soundPlayName(resourceName).c_str(), programInstance(), SND_RESOURCE | SND_ASYNC);
}

Bitmap Win32Desktop::loadBitmap(std::string_view resourceName) {
    HBITMAP handle = LoadBitmapA(programInstance(), std::string(resourceName).c_str());
    if (handle == nullptr) {
        return {};
    }
    BITMAP size{};
    GetObjectW(handle, sizeof size, &size);
    Bitmap bitmap{size.bmWidth, size.bmHeight,
                  std::vector<std::uint32_t>(static_cast<std::size_t>(size.bmWidth) * size.bmHeight)};

    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = bitmap.width;
    format.bmiHeader.biHeight = -bitmap.height; // negative: rows top to bottom
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    const int rows =
        GetDIBits(screen, handle, 0, static_cast<UINT>(bitmap.height), bitmap.pixels.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(handle);
    if (rows != bitmap.height) {
        return {};
    }
    // GDI leaves the fourth byte zero; the check bitmaps are opaque.
    for (std::uint32_t& pixel : bitmap.pixels) {
        pixel |= 0xFF000000u;
    }
    return bitmap;
}

} // namespace desktop
