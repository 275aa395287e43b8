// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/EntryValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how the text of an entry becomes points and how points become text again. Each row pairs
// a text with the points readEntryValue must give: the whole part, cut and not rounded, held
// between 0 and 10, and 0 for a text that is not one decimal number from end to end.
struct Reading {
    const char* name;
    // A std::string, so that rows can build texts of a thousand characters.
    std::string text;
    int expected;
};

class EntryValueReading : public ::testing::TestWithParam<Reading> {};

TEST_P(EntryValueReading, givesBoundedWholePoints) {
    EXPECT_EQ(belbin::readEntryValue(GetParam().text), GetParam().expected) << "text: \"" << GetParam().text << "\"";
}

// Blanks around a number are allowed, but "5abc" gives 0, not 5. The fraction of 998 nines is
// below 1 and must give 0, though the nearest double is 1.0. Each row's name becomes part of its
// test's name, so names must be unique, of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, EntryValueReading,
    ::testing::Values(
        Reading{"zero", "0", 0}, Reading{"seven", "7", 7}, Reading{"ten", "10", 10}, Reading{"aboveTenIsTen", "15", 10},
        Reading{"negativeIsZero", "-3", 0}, Reading{"exponentAboveTen", "1e9", 10}, Reading{"smallExponent", "5e-1", 0},
        Reading{"tinyExponentUnderflows", "1e-999", 0}, Reading{"commaSeparator", "3,7", 3},
        Reading{"pointSeparator", "3.7", 3}, Reading{"justUnderTen", "9.99", 9}, Reading{"justOverTen", "10,0001", 10},
        Reading{"plusSign", "+4", 4}, Reading{"blanksAround", "  5 ", 5}, Reading{"empty", "", 0},
        Reading{"onlyBlanks", "   ", 0}, Reading{"letters", "abc", 0}, Reading{"digitsThenLetters", "5abc", 0},
        Reading{"twoNumbers", "3 4", 0}, Reading{"doubleSign", "--4", 0}, Reading{"twoSeparators", "1.2.3", 0},
        Reading{"hexadecimal", "0x5", 0}, Reading{"infinityWord", "inf", 0}, Reading{"notANumberWord", "nan", 0},
        Reading{"thousandNines", std::string(1000, '9'), 10},
        Reading{"thousandCharacterFraction", "0." + std::string(998, '9'), 0},
        Reading{"thousandLetters", std::string(1000, 'x'), 0}, Reading{"arabicIndicThree", "\u0663", 0},
        Reading{"fullwidthFive", "\uFF15", 0}, Reading{"cyrillicLetters", "пять", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EntryValueWriting, isTheWholeNumber) {
    EXPECT_EQ(belbin::entryText(0), "0");
    EXPECT_EQ(belbin::entryText(3), "3");
    EXPECT_EQ(belbin::entryText(10), "10");
}

} // namespace
