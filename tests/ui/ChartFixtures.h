// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The charts whose pictures are stored under fixtures/: the pictures were drawn by the chart as it was when
// the drawing moved out of the widget, and every later drawing must match them pixel for pixel.

#include "chart/ChartPainter.h"
#include "chart/ChartTitle.h"
#include "common/Utf8Text.h"
#include "content/Questionnaire.h"
#include "testlogic/TestRecord.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <string>
#include <vector>

namespace testing_ui {

// The size of the saved picture.
inline constexpr int FixtureWidth = 1002;
inline constexpr int FixtureHeight = 457;

struct ChartFixture {
    QString name; // the picture is fixtures/<name>.png
    std::array<int, 8> totals;
    bool percentages = false;
    std::string code;
    std::string surname;
    std::string date;

    // The title as the test gives it to the result screen.
    chart::TitleLine title() const { return chart::chartTitleLine(belbin::resultTitle(code, surname, date)); }
};

inline std::vector<ChartFixture> chartFixtures() {
    return {
        {QStringLiteral("values"), {3, 17, 8, 12, 0, 10, 14, 6}, false, "17", "Иванов И.И.", "05.03.2027"},
        {QStringLiteral("percentages"), {10, 10, 10, 10, 10, 10, 10, 0}, true, "4", "Петров П.П.", "22.12.2026"},
        // A title that only just fits the chart's width, over a chart of nothing but zeros.
        {QStringLiteral("zero-total-long-title"),
         {0, 0, 0, 0, 0, 0, 0, 0},
         true,
         "ГРУППА-2027-ОТДЕЛ-ПРОДАЖ-СЕВЕРО-ЗАПАД",
         "Константинопольская-Преображенская Е.А.",
         "31.12.2027"},
    };
}

// The fixture's chart as the station fills it: one bar per role in role order, the Russian separator.
inline chart::ChartData chartData(const ChartFixture& fixture) {
    chart::ChartData data;
    data.title = {fixture.title()};
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        data.bars.append({double(role), double(fixture.totals[std::size_t(role - 1)]),
                          fromUtf8(questionnaire::roleShortName(role))});
    }
    data.marks = fixture.percentages ? chart::MarksStyle::Percentages : chart::MarksStyle::Values;
    data.decimalSeparator = QStringLiteral(",");
    return data;
}

inline QImage storedPicture(const ChartFixture& fixture) {
    return QImage(QStringLiteral(CHART_FIXTURES_DIR "/%1.png").arg(fixture.name)).convertToFormat(QImage::Format_RGB32);
}

} // namespace testing_ui
