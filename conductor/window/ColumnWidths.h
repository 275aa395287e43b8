// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The widths of a table's columns when the window opens: plain arithmetic, tested without a window.

#include <vector>

namespace conductor {

struct ColumnWidth {
    int preferred = 0; // what the column is given where there is room
    int least = 0;     // below this its title or its usual contents would be cut
};

// The preferred widths when they fit in room; otherwise each column gives up the same share of what it has
// above its least width, so that together they fit, but never below that least width (the table then
// scrolls). Example: preferred 100 and 300, least 50 and 100, room 300: 80 and 220 (each keeps 3/5 of its spare width).
std::vector<int> fittedColumnWidths(const std::vector<ColumnWidth>& columns, int room);

} // namespace conductor
