// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/core/CountTexts.h"

#include <gtest/gtest.h>

using conductor::countText;

namespace {

// Checks the wording countText gives for a number, tests and codes each in two grammatical cases,
// against a table of expected phrases. A single test walks the table and asks for the four phrases
// of each row, so covering another number takes just another row.
struct CountCase {
    int count;
    const char* tests;   // "Записано: …", "Удалить из журнала …?"
    const char* ofTests; // "Удалить фамилию из …?", "Команда для …"
    const char* codes;
    const char* ofCodes; // "Команда из …"
};

// The rows sit where Russian changes form: 1, 21 and 101 take the singular, but 11 and 111 do not;
// 2 to 4, 22 and 1004 take "теста", but 12, 14 and 112 take "тестов". The genitive has two forms
// here, "теста" after 1, 21 and 101 and "тестов" otherwise.
const CountCase Cases[] = {
    {0, "0 тестов", "0 тестов", "0 кодов", "0 кодов"},
    {1, "1 тест", "1 теста", "1 код", "1 кода"},
    {2, "2 теста", "2 тестов", "2 кода", "2 кодов"},
    {3, "3 теста", "3 тестов", "3 кода", "3 кодов"},
    {4, "4 теста", "4 тестов", "4 кода", "4 кодов"},
    {5, "5 тестов", "5 тестов", "5 кодов", "5 кодов"},
    {11, "11 тестов", "11 тестов", "11 кодов", "11 кодов"},
    {12, "12 тестов", "12 тестов", "12 кодов", "12 кодов"},
    {14, "14 тестов", "14 тестов", "14 кодов", "14 кодов"},
    {20, "20 тестов", "20 тестов", "20 кодов", "20 кодов"},
    {21, "21 тест", "21 теста", "21 код", "21 кода"},
    {22, "22 теста", "22 тестов", "22 кода", "22 кодов"},
    {101, "101 тест", "101 теста", "101 код", "101 кода"},
    {111, "111 тестов", "111 тестов", "111 кодов", "111 кодов"},
    {112, "112 тестов", "112 тестов", "112 кодов", "112 кодов"},
    {200, "200 тестов", "200 тестов", "200 кодов", "200 кодов"},
    {1004, "1004 теста", "1004 тестов", "1004 кода", "1004 кодов"},
    {10000, "10000 тестов", "10000 тестов", "10000 кодов", "10000 кодов"},
};

TEST(CountText, TakesTheFormTheNumberAndTheCaseAskFor) {
    for (const CountCase& c : Cases) {
        EXPECT_EQ(countText(c.count, conductor::TestsNominative), c.tests) << c.count;
        EXPECT_EQ(countText(c.count, conductor::TestsGenitive), c.ofTests) << c.count;
        EXPECT_EQ(countText(c.count, conductor::CodesNominative), c.codes) << c.count;
        EXPECT_EQ(countText(c.count, conductor::CodesGenitive), c.ofCodes) << c.count;
    }
}

} // namespace
