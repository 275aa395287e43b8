// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the designed page is fitted to a window: one factor for every geometry and font, the smaller of
// window width / 1024 and window height / 768 (the page is designed for a 1024 x 768 screen), and the scaled
// screen centred in the window. Plain C++, so that the arithmetic is tested without widgets.

namespace pagescale {

struct Size {
    int width = 0;
    int height = 0;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The screen the page is designed for, and the window area the page takes on it.
inline constexpr Size DesignedScreen{1024, 768};
inline constexpr Size DesignedPage{1024, 753};

struct PageScale {
    double factor = 1.0;
    int offsetX = 0; // where the page's origin lies in the window
    int offsetY = 0;
};

// A window that holds the designed page as it is (at least 1024 x 753) never shrinks it: the factor is below 1
// only where the page would be cut otherwise. The offsets are never negative.
PageScale pageScale(Size window);

// A designed rectangle in its parent, scaled with its edges rounded, so that controls that touch in the design
// touch when scaled; with the offset for a control placed directly on the page.
Rect scaled(const PageScale& scale, Rect designed, bool onPage);
int scaledLength(const PageScale& scale, int designed);
// A character height in pixels, rounded down: text set in it never needs more room than its scaled box.
int scaledFontPixels(const PageScale& scale, int designed);

} // namespace pagescale
