// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PageScale.h"

#include <algorithm>
#include <cmath>

namespace pagescale {

namespace {

int rounded(double value) {
    return static_cast<int>(std::lround(value));
}

// Zero stands in for a negative margin: at 1024 x 753 with factor 1 the 768 designed rows overhang
// by 15, and the page still starts at the top edge.
int centred(int available, double used) {
    return std::max(0, rounded((available - used) / 2));
}

} // namespace

PageScale pageScale(Size window) {
    double factor = std::min(static_cast<double>(window.width) / DesignedScreen.width,
                             static_cast<double>(window.height) / DesignedScreen.height);
    // At 1024 x 753 the height ratio is 753 / 768, about 0.98, though the page fits uncut; the
    // factor is raised to 1 here.
    if (window.width >= DesignedPage.width && window.height >= DesignedPage.height) {
        factor = std::max(factor, 1.0);
    }
    return {factor, centred(window.width, DesignedScreen.width * factor),
            centred(window.height, DesignedScreen.height * factor)};
}

Rect scaled(const PageScale& scale, Rect designed, bool onPage) {
    const int left = rounded(designed.x * scale.factor);
    const int top = rounded(designed.y * scale.factor);
    // Sizes come from the rounded edges, not from rounding the width itself. At factor 1.5, x 1
    // and width 1 give edges 2 and 3, so a neighbour designed at x 2 starts exactly at 3.
    const int right = rounded((designed.x + designed.width) * scale.factor);
    const int bottom = rounded((designed.y + designed.height) * scale.factor);
    const int dx = onPage ? scale.offsetX : 0;
    const int dy = onPage ? scale.offsetY : 0;
    return {left + dx, top + dy, right - left, bottom - top};
}

int scaledLength(const PageScale& scale, int designed) {
    return std::max(1, rounded(designed * scale.factor));
}

int scaledFontPixels(const PageScale& scale, int designed) {
    constexpr double Tolerance = 1e-9; // 16 x 2.8125 is 45, not 44.999...
    return std::max(1, static_cast<int>(std::floor(designed * scale.factor + Tolerance)));
}

} // namespace pagescale
