// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The test logic's title lines as the chart draws them.

#include "chart/ChartPainter.h"
#include "common/Utf8Text.h"
#include "testlogic/TestRecord.h"

#include <QString>

namespace chart {

inline TitleLine chartTitleLine(const belbin::TitleLine& line) {
    QList<TitlePart> parts;
    for (const belbin::TitlePart& part : line) {
        parts.append({fromUtf8(part.text), part.shortenable});
    }
    return TitleLine(parts);
}

} // namespace chart
