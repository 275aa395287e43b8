// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The test logic's title lines as the chart draws them.

#include "chart/ChartPainter.h"
#include "testlogic/TestRecord.h"

#include <QString>

namespace chart {

inline TitleLine chartTitleLine(const belbin::TitleLine& line) {
    QList<TitlePart> parts;
    for (const belbin::TitlePart& part : line) {
        parts.append({QString::fromUtf8(part.text.data(), static_cast<qsizetype>(part.text.size())), part.shortenable});
    }
    return TitleLine(parts);
}

} // namespace chart
