// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/TestListTexts.h"

#include <gtest/gtest.h>

using conductor::durationText;
using conductor::preferredRolesInBrief;

// The highest total comes before the semicolon and the next lower one after it, tied roles joined
// by "=" in role order: 20, 15, 15 gives one role, then two. A total of zero names no role, so 70
// alone gives one name and all zeros an empty text.
TEST(PreferredRolesText, NamesTiedRolesTogetherAndPartsTheTwoTotals) {
    const struct {
        questionnaire::RoleScores totals;
        std::string text;
    } cases[] = {
        {{20, 15, 15, 10, 5, 5, 0, 0}, "Исполнитель; Председатель = Формирователь"},
        {{30, 30, 5, 5, 0, 0, 0, 0}, "Исполнитель = Председатель; Формирователь = Мыслитель"},
        {{10, 9, 8, 7, 6, 11, 12, 7}, "Коллективист; Оценщик"},
        {{70, 0, 0, 0, 0, 0, 0, 0}, "Исполнитель"},
        {{0, 0, 0, 0, 0, 0, 0, 0}, ""},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(preferredRolesInBrief(row.totals), row.text);
    }
}

// No duration gives an empty text, while zero seconds is a duration, "0:00". 3725 is 3600 + 2 × 60
// + 5, so minutes gain a leading zero once hours precede them.
TEST(DurationText, MinutesAndSecondsWithHoursOnlyWhenThereAreAny) {
    EXPECT_EQ(durationText(std::nullopt), "");
    EXPECT_EQ(durationText(0), "0:00");
    EXPECT_EQ(durationText(545), "9:05");
    EXPECT_EQ(durationText(3599), "59:59");
    EXPECT_EQ(durationText(3725), "1:02:05");
}
