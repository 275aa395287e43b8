#pragma once

// The charts whose pictures are stored under fixtures/: the pictures were drawn by the chart as it was when
// the drawing moved out of the widget, and every later drawing must match them pixel for pixel.

#include "Questionnaire.h"
#include "Utf8Text.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace testing_ui {

// The size of the saved picture.
inline constexpr int FixtureWidth = 1002;
inline constexpr int FixtureHeight = 457;

struct ChartFixture {
    QString name; // the picture is fixtures/<name>.png
    std::array<int, 8> totals;
    bool percentages = false;
    QString title;
};

inline std::vector<ChartFixture> chartFixtures() {
    return {
        {QStringLiteral("values"), {3, 17, 8, 12, 0, 10, 14, 6}, false,
         QStringLiteral("Код: 17   Иванов И.И.   Тест Белбина от 05.03.2027")},
        {QStringLiteral("percentages"), {10, 10, 10, 10, 10, 10, 10, 0}, true,
         QStringLiteral("Код: 4   Петров П.П.   Тест Белбина от 22.12.2026")},
        // A title that only just fits the chart's width, over a chart of nothing but zeros.
        {QStringLiteral("zero-total-long-title"), {0, 0, 0, 0, 0, 0, 0, 0}, true,
         QStringLiteral("Код: ГРУППА-2027-ОТДЕЛ-ПРОДАЖ-СЕВЕРО-ЗАПАД   Константинопольская-Преображенская "
                        "Е.А.   Тест Белбина от 31.12.2027")},
    };
}

inline QStringList roleShortNames() {
    QStringList names;
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        names.append(fromUtf8(questionnaire::roleShortName(role)));
    }
    return names;
}

} // namespace testing_ui
