// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/ColumnWidths.h"

#include <gtest/gtest.h>

#include <numeric>

using conductor::fittedColumnWidths;

TEST(FittedColumnWidths, ShrinkTowardsTheLeastWidthsToFitTheRoom) {
    const struct {
        std::vector<conductor::ColumnWidth> columns;
        int room;
        std::vector<int> widths;
    } cases[] = {
        {{{100, 50}, {300, 100}}, 500, {100, 300}}, // room to spare: as preferred
        {{{100, 50}, {300, 100}}, 400, {100, 300}}, // exactly the room
        {{{100, 50}, {300, 100}}, 300, {80, 220}},  // each gives up the same share of its spare width
        {{{100, 50}, {300, 100}}, 100, {50, 100}},  // never below the least: the table scrolls
        {{{40, 95}, {260, 150}}, 1000, {95, 260}},  // a title wider than the preset keeps its width
        {{{40, 95}, {260, 150}}, 245, {95, 150}},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(fittedColumnWidths(row.columns, row.room), row.widths) << "room " << row.room;
    }
}
