// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/Win32Desktop.h"
#include "tests/win32/Checks.h"
#include "tests/win32/TestWindow.h"
#include "tests/win32/Win32Tests.h"

#include <algorithm>
#include <string>

namespace win32test {

namespace {

// Checks the About item that the desktop adds to a window's system menu, the routing of its
// command, and what is left behind when the desktop is destroyed. Commands are sent with
// SendMessageW, which returns only after the window procedure has handled them, so counters can be
// read on the next line. The handler's counter tells whether the desktop reacted, and the window's
// own record tells whether the message travelled on to its procedure. Inner blocks set the moment
// at which the desktop goes, while the window and the counter live on.
bool isSeparator(HMENU menu, int position) {
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE;
    return GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &item) && (item.fType & MFT_SEPARATOR) != 0;
}

// Looks the item up by its command, not its position. Text beyond 63 characters would be cut, and
// an item that is not found leaves the text empty.
std::wstring itemText(HMENU menu, UINT command) {
    wchar_t text[64] = {};
    GetMenuStringW(menu, command, text, static_cast<int>(std::size(text)), MF_BYCOMMAND);
    return text;
}

// Counts over the whole life of the window, so an expected count of 1 holds only as long as the
// command has been sent to it once.
int timesSeen(const TestWindow& window, WPARAM command) {
    return static_cast<int>(std::ranges::count(window.systemCommandsSeen(), command));
}

void checkMenuItems(HWND window, int itemsBefore) {
    // FALSE asks for the window's current menu; TRUE would reset it to the default and throw away
    // the added items.
    HMENU menu = GetSystemMenu(window, FALSE);
    const int items = GetMenuItemCount(menu);
    check(items == itemsBefore + 2, "the system menu gains two items",
          std::to_string(itemsBefore) + " -> " + std::to_string(items));
    // Positions start at zero: if 7 items become 9, the separator is at 7 and the About item at 8.
    check(isSeparator(menu, items - 2), "the item before the last is a separator");
    check(GetMenuItemID(menu, items - 1) == desktop::AboutCommand, "the last item has the command 1025");
    check(itemText(menu, desktop::AboutCommand) == L"О программе", "the last item reads \"О программе\"");
}

void checkCommands(TestWindow& window, const int& aboutCalls) {
    SendMessageW(window.handle(), WM_SYSCOMMAND, desktop::AboutCommand, 0);
    check(aboutCalls == 1, "WM_SYSCOMMAND 1025 calls the About handler once", std::to_string(aboutCalls) + " calls");
    check(timesSeen(window, desktop::AboutCommand) == 1, "the window's own procedure still sees command 1025");

    SendMessageW(window.handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    // Still 1 from the first command, as the counter is not reset in between.
    check(aboutCalls == 1, "another command does not call the About handler");
    check(timesSeen(window, SC_MINIMIZE) == 1 && IsIconic(window.handle()),
          "another command gets its default handling (the window is minimized)");
    // Undoes the minimizing, so the window is left in its normal state.
    SendMessageW(window.handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
}

// A window procedure receives no context of its own, so the procedure to forward to is kept in a
// global.
WNDPROC procedureBeforeTheLaterOne = nullptr;
// Not reset anywhere, so the check for exactly 1 relies on checkLaterSubclassKeepsWorking running
// once per process.
int laterProcedureCommands = 0;

LRESULT CALLBACK laterProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SYSCOMMAND) {
        ++laterProcedureCommands;
    }
    return CallWindowProcW(procedureBeforeTheLaterOne, window, message, wParam, lParam);
}

// Someone else subclasses the window after the desktop did; the desktop goes first.
void checkLaterSubclassKeepsWorking() {
    TestWindow window;
    int aboutCalls = 0;
    {
        desktop::Win32Desktop desktop(window.handle());
        desktop.addAboutCommand([&aboutCalls] { ++aboutCalls; });
        // Installed on top of the desktop's procedure, which is therefore the one saved here. It
        // is still called after the block ends, so it has to remain callable without its desktop.
        procedureBeforeTheLaterOne = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window.handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&laterProcedure)));
    }
    SendMessageW(window.handle(), WM_SYSCOMMAND, desktop::AboutCommand, 0);
    check(laterProcedureCommands == 1 && timesSeen(window, desktop::AboutCommand) == 1 && aboutCalls == 0,
          "a subclass put in after the desktop's, and the window's own procedure, still work once the desktop is "
          "gone");
    // Takes the later procedure out again before the window is destroyed, so the closing messages
    // no longer pass through it.
    SetWindowLongPtrW(window.handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedureBeforeTheLaterOne));
}

} // namespace

void testSystemMenu() {
    TestWindow window;
    // Counted before the desktop exists, as the baseline for the two added items.
    const int itemsBefore = GetMenuItemCount(GetSystemMenu(window.handle(), FALSE));
    // Declared outside the block because the handler holds a reference to it, and because it is
    // read again after the desktop is gone.
    int aboutCalls = 0;
    {
        desktop::Win32Desktop desktop(window.handle());
        desktop.addAboutCommand([&aboutCalls] { ++aboutCalls; });
        checkMenuItems(window.handle(), itemsBefore);
        checkCommands(window, aboutCalls);
    }
    check(GetWindowLongPtrW(window.handle(), GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(TestWindow::ownProcedure()),
          "the desktop, once gone, leaves the window its own procedure");
    SendMessageW(window.handle(), WM_SYSCOMMAND, desktop::AboutCommand, 0);
    check(aboutCalls == 1, "the About handler is not called after the desktop is gone");
    checkLaterSubclassKeepsWorking();
}

} // namespace win32test
