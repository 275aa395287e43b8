// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/Win32Desktop.h"
#include "tests/win32/Checks.h"
#include "tests/win32/TestWindow.h"
#include "tests/win32/Win32Tests.h"

#include <cstdlib>
#include <string>

namespace win32test {

using desktop::AbsoluteMousePosition;

// Tests the pointer in two stages: first the pure conversion from pixels to absolute units,
// against values worked out by hand, then real moves on the screen read back with GetCursorPos.
// The conversion needs no window, while the moves need a desktop built on a test window.
void testAbsoluteMousePosition() {
    struct Case {
        std::uint16_t x, y;
        int width, height;
        AbsoluteMousePosition expected;
        const char* why;
    };
    // 65535 / 1280 = 13107 / 256 and 65535 / 768 = 21845 / 256 are exact, so these products are exact halves.
    const Case cases[] = {
        {500, 250, 1024, 768, {32000, 21333}, "the test start on 1024 x 768 (31999.51, 21333.01)"},
        {384, 128, 1280, 768, {19660, 10922}, "halves with an even neighbour below stay down (19660.5, 10922.5)"},
        {128, 512, 1280, 1024, {6554, 32768}, "halves with an even neighbour above go up (6553.5, 32767.5)"},
        {1, 1, 6, 10, {10922, 6554}, "tiny screens: 10922.5 down, 6553.5 up"},
        {0, 0, 1024, 768, {0, 0}, "the finish corner"},
        {1023, 767, 1024, 768, {65471, 65450}, "the far corner (65471.001, 65449.67)"},
    };
    for (const Case& c : cases) {
        // The expected values are x * 65535 / width, with exact halves going to the even
        // neighbour: 384 * 65535 / 1280 is 19660.5 and gives 19660. The divisor is the width
        // itself, not width - 1, so the last pixel of 1024 gives 65471 and not 65535.
        const AbsoluteMousePosition got = desktop::absoluteMousePosition(c.x, c.y, c.width, c.height);
        check(got == c.expected, std::string("absolute mouse position: ") + c.why,
              "got " + std::to_string(got.dx) + ", " + std::to_string(got.dy));
    }
}

void testPointerPlacement(int expectedScreenWidth, int expectedScreenHeight) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    // A wrong screen size is reported but does not stop the moves below, whose messages therefore
    // quote the measured size.
    check(width == expectedScreenWidth && height == expectedScreenHeight, "the screen has the size of this run",
          std::to_string(width) + " x " + std::to_string(height));

    TestWindow window;
    desktop::Win32Desktop desktop(window.handle());
    // The corner comes between two visits to the same point, so the last move has to bring the
    // pointer back from elsewhere and cannot pass by its merely staying put.
    const POINT targets[] = {{500, 250}, {0, 0}, {500, 250}};
    for (const POINT& target : targets) {
        desktop.movePointerTo(static_cast<std::uint16_t>(target.x), static_cast<std::uint16_t>(target.y));
        POINT cursor{};
        GetCursorPos(&cursor);
        // Rounding in absolute units can cost a pixel: row 250 of 768 becomes 21333, and 21333 *
        // 768 / 65536 is 249.996, which truncates to 249.
        const bool withinOnePixel = std::abs(cursor.x - target.x) <= 1 && std::abs(cursor.y - target.y) <= 1;
        check(withinOnePixel,
              "the pointer lands on " + std::to_string(target.x) + ", " + std::to_string(target.y) + " on " +
                  std::to_string(width) + " x " + std::to_string(height),
              "at " + std::to_string(cursor.x) + ", " + std::to_string(cursor.y));
    }
}

} // namespace win32test
