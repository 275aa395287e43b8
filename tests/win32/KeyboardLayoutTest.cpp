#include "Checks.h"
#include "TestWindow.h"
#include "Win32Desktop.h"
#include "Win32Tests.h"

#include <string>

namespace win32test {

// Where only one layout is installed (Wine follows the locale), asking for that one must leave it active:
// this proves the identifier reaches LoadKeyboardLayoutA as given.
void testKeyboardLayout(std::string_view expectedLayout) {
    TestWindow window;
    desktop::Win32Desktop desktop(window.handle());
    desktop.activateKeyboardLayout(expectedLayout);

    char name[KL_NAMELENGTH] = {};
    GetKeyboardLayoutNameA(name);
    const unsigned language = LOWORD(reinterpret_cast<UINT_PTR>(GetKeyboardLayout(0)));
    const unsigned expectedLanguage = std::stoul(std::string(expectedLayout), nullptr, 16);
    check(std::string_view(name) == expectedLayout && language == expectedLanguage,
          "the layout " + std::string(expectedLayout) + " is active after asking for it",
          std::string("active: ") + name);
}

} // namespace win32test
