// SPDX-License-Identifier: GPL-3.0-or-later
// The Win32 desktop layer's test program, run under Wine (or on Windows) as
//   win32-desktop-tests.exe --layout 00000409 --screen 1024x768
// --layout names the one keyboard layout installed, --screen the size the screen must have. The program starts
// copies of itself with --taskbar-child <role> to end abnormally while they hold the screen.

#include "tests/win32/Checks.h"
#include "tests/win32/Win32Tests.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

struct Options {
    std::string layout;
    int screenWidth = 0;
    int screenHeight = 0;
    std::string taskbarChild;
};

bool parseScreen(std::string_view text, Options& options) {
    return std::sscanf(std::string(text).c_str(), "%dx%d", &options.screenWidth, &options.screenHeight) == 2;
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const std::string_view value = argv[i + 1];
        if (name == "--layout") {
            options.layout = value;
        } else if (name == "--screen") {
            if (!parseScreen(value, options)) {
                return false;
            }
        } else if (name == "--taskbar-child") {
            options.taskbarChild = value;
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && (!options.taskbarChild.empty() || (!options.layout.empty() && options.screenWidth > 0));
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s --layout 00000409 --screen 1024x768\n", argv[0]);
        return 2;
    }
    if (!options.taskbarChild.empty()) {
        return win32test::runTaskbarChild(options.taskbarChild);
    }

    win32test::testAbsoluteMousePosition();
    win32test::testPointerPlacement(options.screenWidth, options.screenHeight);
    win32test::testSystemMenu();
    win32test::testKeyboardLayout(options.layout);
    win32test::testSoundResources();
    win32test::testBitmapResources();
    win32test::testTaskbar();
    win32test::testTaskbarAfterAbnormalEnd();

    std::printf("%d passed, %d failed\n", win32test::passedCount(), win32test::failedCount());
    return win32test::failedCount() == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
