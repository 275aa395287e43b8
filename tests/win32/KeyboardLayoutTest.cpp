// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/Win32Desktop.h"
#include "tests/win32/Checks.h"
#include "tests/win32/ImportPatch.h"
#include "tests/win32/TestWindow.h"
#include "tests/win32/Win32Tests.h"

#include <string>
#include <vector>

namespace win32test {

namespace {

// Checks that asking the desktop for a keyboard layout reaches LoadKeyboardLayoutA with the right
// arguments, and then that the installed layout really is the active one. For the first part an
// ImportPatch diverts the program's import to a recorder, which stores the request and forwards it
// to the real function. The recorder finds the patch through a global pointer, so that pointer has
// to be set before the first activation and cleared while the patch still exists.
struct LayoutRequest {
    std::string id;
    UINT flags;
};
std::vector<LayoutRequest> layoutRequests;
// The recorder has a fixed signature with no room for context, so the patch is handed to it here.
// Valid only while checkLayoutRequests runs.
const ImportPatch* loadLayoutImport = nullptr;

HKL WINAPI recordLoadKeyboardLayout(LPCSTR id, UINT flags) {
    layoutRequests.push_back({id, flags});
    return loadLayoutImport->original<decltype(&LoadKeyboardLayoutA)>()(id, flags);
}

void checkLayoutRequests(desktop::Win32Desktop& desktop) {
    const ImportPatch patch("user32.dll", "LoadKeyboardLayoutA", reinterpret_cast<void*>(&recordLoadKeyboardLayout));
    loadLayoutImport = &patch;
    check(patch.active(), "the program imports LoadKeyboardLayoutA");
    for (const char* id : {"00000409", "00000419"}) {
        // Emptied for each layout, so that a count of 1 speaks of this activation alone.
        layoutRequests.clear();
        desktop.activateKeyboardLayout(id);
        const bool asked = layoutRequests.size() == 1 && layoutRequests[0].id == id &&
                           layoutRequests[0].flags == static_cast<UINT>(KLF_ACTIVATE);
        check(asked, std::string("the layout ") + id + " is loaded and activated by LoadKeyboardLayoutA",
              std::to_string(layoutRequests.size()) + " call(s)");
    }
    loadLayoutImport = nullptr;
}

// Where only one layout is installed (Wine follows the locale), asking for that one must leave it active.
void checkInstalledLayoutActive(desktop::Win32Desktop& desktop, std::string_view expectedLayout) {
    desktop.activateKeyboardLayout(expectedLayout);
    char name[KL_NAMELENGTH] = {};
    GetKeyboardLayoutNameA(name);
    const unsigned language = LOWORD(reinterpret_cast<UINT_PTR>(GetKeyboardLayout(0)));
    // The text is hexadecimal: "00000409" becomes 0x0409, the form in which the low word of the
    // active HKL holds its language. A layout with a nonzero upper half, such as 00010409, could
    // not match this 16-bit value.
    const unsigned expectedLanguage = std::stoul(std::string(expectedLayout), nullptr, 16);
    check(std::string_view(name) == expectedLayout && language == expectedLanguage,
          "the layout " + std::string(expectedLayout) + " is active after asking for it",
          std::string("active: ") + name);
}

} // namespace

void testKeyboardLayout(std::string_view expectedLayout) {
    TestWindow window;
    desktop::Win32Desktop desktop(window.handle());
    checkLayoutRequests(desktop);
    checkInstalledLayoutActive(desktop, expectedLayout);
}

} // namespace win32test
