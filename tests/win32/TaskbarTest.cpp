// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/Win32Desktop.h"
#include "tests/win32/Checks.h"
#include "tests/win32/TestWindow.h"
#include "tests/win32/Win32Tests.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace win32test {

namespace {

// Exit codes of a child that did not reach the end it was asked for.
constexpr int ChildCouldNotHideTaskbar = 90;
// None of these three codes is among the accepted ones in testTaskbarAfterAbnormalEnd, so a child
// that returns one fails its check and the code appears in the report.
constexpr int ChildUnknownRole = 91;
constexpr int ChildSurvived = 92;
// What the C runtime's abort() exits with.
constexpr DWORD AbortExitCode = 3;
constexpr DWORD ChildTimeoutMs = 30000;

// Looked up on each use, so no handle is kept that could go stale.
HWND taskbar() {
    return FindWindowA("Shell_TrayWnd", nullptr);
}

// A missing taskbar also reads as hidden, which is why testTaskbar first checks that the window
// exists.
bool taskbarVisible() {
    return IsWindowVisible(taskbar()) != FALSE;
}

// Wine's explorer keeps its taskbar hidden: every check starts from a shown one.
void showTaskbarForTheNextCheck() {
    ShowWindow(taskbar(), SW_SHOW);
}

// Only WM_ENDSESSION carries the decision in wParam: TRUE when the session ends, FALSE when the
// logoff was cancelled. For WM_QUERYENDSESSION endsNow is ignored and zero is sent.
void sendSessionEnd(HWND window, UINT message, BOOL endsNow) {
    SendMessageW(window, message, message == WM_ENDSESSION ? endsNow : 0, ENDSESSION_LOGOFF);
}

// Polls every 20 ms and tests the condition before the clock, so a condition that already holds
// succeeds even with a timeout of zero.
template <typename Condition> bool waitUntil(Condition condition, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!condition()) {
        if (GetTickCount64() > deadline) {
            return false;
        }
        Sleep(20);
    }
    return true;
}

// Runs a second copy of this program in a given role and owns its handles. It cannot be copied,
// since two owners would close the same handles twice.
class ChildProcess {
public:
    explicit ChildProcess(std::string_view role) {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        // The quotes keep a path with spaces together as one argument. The role is widened
        // character by character, which is right for plain ASCII names like those used here.
        std::wstring commandLine =
            L"\"" + std::wstring(path) + L"\" --taskbar-child " + std::wstring(role.begin(), role.end());
        // The crash report of a child that crashes on purpose would only bury the results.
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        nul_ = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                           OPEN_EXISTING, 0, nullptr);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // Without this flag the three handles below would be ignored. They also have to be
        // inheritable, and CreateProcessW has to be told to inherit handles.
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = startup.hStdOutput = startup.hStdError = nul_;
        // CreateProcessW may write to its command line, hence the modifiable buffer of the
        // wstring.
        started_ = CreateProcessW(path, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                  &process_) != FALSE;
    }
    ~ChildProcess() {
        CloseHandle(nul_);
        // The process handles are filled in only after a successful start. Terminating here keeps
        // a child that hung or timed out from outliving the test.
        if (started_) {
            TerminateProcess(process_.hProcess, 1);
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return started_; }
    // The exit code, or nothing when the child is still running after the timeout.
    bool waitForExit(DWORD& exitCode) const {
        // The exit code is written only when all three steps succeed; otherwise the caller's value
        // stays as it was.
        return started_ && WaitForSingleObject(process_.hProcess, ChildTimeoutMs) == WAIT_OBJECT_0 &&
               GetExitCodeProcess(process_.hProcess, &exitCode);
    }
    void kill() const {
        TerminateProcess(process_.hProcess, 1);
        // TerminateProcess returns before the process is gone, so wait for its end before the
        // caller looks at the taskbar.
        WaitForSingleObject(process_.hProcess, ChildTimeoutMs);
    }

private:
    HANDLE nul_ = INVALID_HANDLE_VALUE;
    bool started_ = false;
    PROCESS_INFORMATION process_{};
};

std::string hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
    return text;
}

// Expects the screen to be taken over already. It goes through a logoff that is cancelled and then
// one that goes ahead, and leaves the taskbar shown.
void checkSessionEnd(HWND window) {
    sendSessionEnd(window, WM_QUERYENDSESSION, FALSE);
    check(taskbarVisible(), "a logoff asked for shows the taskbar");
    sendSessionEnd(window, WM_ENDSESSION, FALSE);
    check(!taskbarVisible(), "a cancelled logoff hides it again");
    sendSessionEnd(window, WM_QUERYENDSESSION, FALSE);
    sendSessionEnd(window, WM_ENDSESSION, TRUE);
    check(taskbarVisible(), "a logoff that goes ahead leaves it shown");
}

// The control experiment: TerminateProcess lets the child run no more code, so the taskbar stays
// hidden. This shows that in the other cases it does not come back merely because a process ended.
void checkKilledChildLeavesTaskbarHidden() {
    showTaskbarForTheNextCheck();
    ChildProcess child("killed");
    // The child hides the taskbar in its own time, so the parent has to poll for it.
    const bool hidden = child.started() && waitUntil([] { return !taskbarVisible(); }, ChildTimeoutMs);
    check(hidden, "a child process hides the taskbar");
    child.kill();
    check(!taskbarVisible(), "a killed process cannot give it back (so the ends above are real)");
}

} // namespace

void testTaskbar() {
    check(taskbar() != nullptr, "a window of class Shell_TrayWnd exists");
    showTaskbarForTheNextCheck();
    TestWindow window;
    {
        desktop::Win32Desktop desktop(window.handle());
        desktop.takeOverScreen();
        check(!taskbarVisible(), "takeOverScreen hides the taskbar");
        desktop.releaseScreen();
        check(taskbarVisible(), "releaseScreen shows it again");

        desktop.takeOverScreen();
        checkSessionEnd(window.handle());
        // The session end left the taskbar shown, so the screen is taken once more for the
        // destructor to have something to give back.
        desktop.takeOverScreen();
    }
    check(taskbarVisible(), "a desktop destroyed while holding the screen gives the taskbar back");
}

void testTaskbarAfterAbnormalEnd() {
    struct AbnormalEnd {
        const char* role;
        std::vector<DWORD> exitCodes;
        const char* what;
    };
    const AbnormalEnd ends[] = {
        {"access-violation", {static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION)}, "an unhandled access violation"},
        {"terminate", {AbortExitCode}, "std::terminate"},
        // Windows ends a process on Ctrl+C with STATUS_CONTROL_C_EXIT, Wine with 0.
        {"console-ctrl-c", {static_cast<DWORD>(STATUS_CONTROL_C_EXIT), 0}, "Ctrl+C on its console"},
    };
    for (const AbnormalEnd& end : ends) {
        // Otherwise a taskbar left hidden by one case would spoil the next.
        showTaskbarForTheNextCheck();
        const ChildProcess child(end.role);
        DWORD exitCode = 0;
        const bool ended = child.waitForExit(exitCode);
        // The test of ended has to come first: exitCode starts at 0, which the Ctrl+C case
        // accepts, so a child that timed out would pass there.
        check(ended && std::ranges::find(end.exitCodes, exitCode) != end.exitCodes.end(),
              std::string("a child process ends by ") + end.what,
              ended ? "exit code " + hex(exitCode) : "it did not end");
        check(taskbarVisible(), std::string("the taskbar is shown again after ") + end.what);
    }
    checkKilledChildLeavesTaskbarHidden();
    // The killed child left the taskbar hidden, so put it back for whoever uses the screen next.
    showTaskbarForTheNextCheck();
}

int runTaskbarChild(std::string_view role) {
    if (role == "console-ctrl-c") {
        // A console of its own, so that the event reaches this process alone.
        FreeConsole();
        AllocConsole();
    }
    TestWindow window;
    desktop::Win32Desktop desktop(window.handle());
    desktop.takeOverScreen();
    // If the taskbar never went away, the parent would find it visible afterwards and learn
    // nothing. The special exit code makes that case fail.
    if (taskbarVisible()) {
        return ChildCouldNotHideTaskbar;
    }
    if (role == "access-violation") {
        // Read through a volatile, so the compiler cannot see that the address is null and drop or
        // replace the write that has to crash.
        volatile std::uintptr_t address = 0;
        *reinterpret_cast<volatile int*>(address) = 1;
    } else if (role == "terminate") {
        std::terminate();
    } else if (role == "console-ctrl-c") {
        // Group 0 means every process on this console, the parent included if the console were
        // shared.
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        // Console control handlers run on a thread of their own, so this one has to stay alive
        // while they work.
        Sleep(ChildTimeoutMs);
    } else if (role == "killed") {
        // Holds the screen until the parent kills the process.
        Sleep(INFINITE);
    } else {
        return ChildUnknownRole;
    }
    return ChildSurvived;
}

} // namespace win32test
