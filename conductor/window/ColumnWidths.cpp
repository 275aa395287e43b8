// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/ColumnWidths.h"

#include <algorithm>

namespace conductor {

std::vector<int> fittedColumnWidths(const std::vector<ColumnWidth>& columns, int room) {
    int preferred = 0;
    int least = 0;
    for (const ColumnWidth& column : columns) {
        preferred += std::max(column.preferred, column.least);
        least += column.least;
    }
    std::vector<int> widths;
    const int spare = preferred - least;
    // The share of its spare width each column keeps, out of the spare width of all.
    const int kept = std::clamp(room - least, 0, spare);
    for (const ColumnWidth& column : columns) {
        const int own = std::max(column.preferred, column.least) - column.least;
        widths.push_back(column.least + (spare == 0 ? 0 : own * kept / spare));
    }
    return widths;
}

} // namespace conductor
