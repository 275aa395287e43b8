// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/CellValues.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace belbin::analysis;

// Malformed text must give nullopt, not a count of the part before the fault: "a\x80" is refused
// although its first letter is sound.
TEST(Utf16Length, countsAsTheStationsFieldsAndRefusesWhatIsNoUtf8) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::size_t> units;
    };
    // Counts are UTF-16 units, not bytes: F0 9D 84 9E is U+1D11E, above U+FFFF, so its four bytes
    // make a surrogate pair and count 2. F4 8F BF BF is U+10FFFF, the last code point, and F4 90
    // 80 80 is the next value, hence refused. The last literal is split because "\xD0a" would read
    // the a as a further hex digit.
    const std::vector<Case> cases = {
        {"empty", "", 0},
        {"ascii", "K-17", 4},
        {"cyrillicTakesOne", "Ёж", 2},
        {"euroSignTakesOne", "\xE2\x82\xAC", 1},
        {"beyondTheBasicPlaneTakesTwo", "\xF0\x9D\x84\x9E", 2},
        {"highestCharacter", "\xF4\x8F\xBF\xBF", 2},
        {"strayContinuation", "a\x80", std::nullopt},
        {"cutShort", "\xD0", std::nullopt},
        {"cutShortOfFour", "\xF0\x9D\x84", std::nullopt},
        {"overlongTwo", "\xC0\xAF", std::nullopt},
        {"overlongThree", "\xE0\x80\xAF", std::nullopt},
        {"overlongFour", "\xF0\x80\x80\xAF", std::nullopt},
        {"surrogate", "\xED\xA0\x80", std::nullopt},
        {"beyondUnicode", "\xF4\x90\x80\x80", std::nullopt},
        {"leadWithoutContinuation",
         "\xD0"
         "a",
         std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf16Length(c.text), c.units) << c.name;
    }
}

TEST(DateOf, readsCalendarDatesInTheExportsFormOnly) {
    struct Case {
        const char* cell;
        bool read;
    };
    // The century years pin the leap rule: 2000 divides by 400 and has a 29 February, 1900 does
    // not. "+024-03-05" has the right length, so only a check of each digit refuses it.
    const std::vector<Case> cases = {
        {"2024-02-29", true},  {"2000-02-29", true},  {"1900-02-29", false}, {"2023-02-29", false},
        {"2024-04-31", false}, {"2024-12-31", true},  {"2024-13-01", false}, {"2024-00-10", false},
        {"0000-01-01", false}, {"2024-1-05", false},  {"05.03.2024", false}, {"2024-03-05 ", false},
        {"2024/03/05", false}, {"+024-03-05", false}, {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dateOf(c.cell).has_value(), c.read) << c.cell;
    }
    // Month and day differ, so swapped fields would show.
    const belbin::Date date = *dateOf("2024-03-05");
    EXPECT_EQ(std::tie(date.year, date.month, date.day), std::make_tuple(2024, 3, 5));
}

TEST(TimeOf, readsHoursMinutesAndSecondsInTheExportsFormOnly) {
    struct Case {
        const char* cell;
        bool read;
    };
    // Each upper limit is tested just past its end; second 60 is refused, so a leap second is not
    // read.
    const std::vector<Case> cases = {
        {"00:00:00", true}, {"23:59:59", true}, {"24:00:00", false}, {"12:60:00", false},   {"12:00:60", false},
        {"9:15:02", false}, {"09:15", false},   {"09-15-02", false}, {"09:15:02.5", false}, {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timeOf(c.cell).has_value(), c.read) << c.cell;
    }
    const belbin::TimeOfDay time = *timeOf("09:15:02");
    EXPECT_EQ(std::tie(time.hour, time.minute, time.second),
              std::make_tuple(std::uint16_t{9}, std::uint16_t{15}, std::uint16_t{2}));
}

} // namespace
