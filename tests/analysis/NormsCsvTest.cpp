// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/NormsCsv.h"
#include "tests/analysis/RefusalPrinting.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace belbin::analysis;

// The seed makes a run repeatable with the same standard library. Each role gets between 0 and 3
// people per total, so some totals have nobody and the ranks rise unevenly.
NormSet randomNorms(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> count(0, 3);
    RoleDistributions distributions{};
    for (auto& counts : distributions) {
        for (int& c : counts) {
            c = count(random);
        }
        counts[35] += 1; // never an empty group
    }
    return normSetOf(distributions);
}

// Writes norms with each separator, reads them back and expects equal ranks, and from those the
// same band for each role and total.
TEST(NormsCsv, readsBackTheRanksItWrote) {
    for (const char separator : {';', ','}) {
        const NormSet norms = randomNorms(7);
        const std::string csv = normsCsv(norms, separator);
        EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBF"
                                    "role" +
                                    std::string(1, separator) + "total"));
        const NormsCsvResult read = readNormsCsv(csv);
        ASSERT_TRUE(std::holds_alternative<RolePercentiles>(read)) << refusalMessage(std::get<CsvRefusal>(read));
        // The reader returns ranks alone, so the cuts are taken from the norms that were written.
        // Without the same cuts the bands could not be compared.
        const NormSet back = normSetOfRanks(std::get<RolePercentiles>(read), norms.cuts);
        EXPECT_EQ(back.ranks, norms.ranks);
        for (int role = 1; role <= questionnaire::RoleCount; ++role) {
            for (int total = 0; total <= HighestTotal; ++total) {
                EXPECT_EQ(back.band(role, total), norms.band(role, total));
            }
        }
    }
}

// The lines of a valid file: the header, then role r's total x at line 2 + 71 (r - 1) + x, rank x.
std::vector<std::string> validLines() {
    // Using the total itself as the rank keeps each rank between 0 and 70 and rising with the
    // total, so the table breaks no rule until a test edits it.
    std::vector<std::string> lines = {"role;total;PR"};
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        for (int total = 0; total <= HighestTotal; ++total) {
            lines.push_back(std::string(questionnaire::roleShortName(role)) + ";" + std::to_string(total) + ";" +
                            std::to_string(total));
        }
    }
    return lines;
}

std::size_t lineOf(int role, int total) {
    return static_cast<std::size_t>(1 + 71 * (role - 1) + total);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

TEST(NormsCsv, takesColumnsByNameRolesByNumberAndRowsInAnyOrder) {
    std::vector<std::string> lines = validLines();
    // Starts at 1 because the header gets its own text below. The extra first column moves the
    // others along, so a reader that went by position would fail.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        lines[i] = "x;" + lines[i];
    }
    lines[0] = "note;role;total;PR";
    // The role is given by its number here, while the other rows keep the short names, so both
    // forms occur in one file.
    lines[lineOf(3, 5)] = "x;3;5;5";
    // Whole lines change places, the first row with the last, so each rank still travels with its
    // role and total.
    std::swap(lines[lineOf(1, 0)], lines[lineOf(8, 70)]);
    const NormsCsvResult read = readNormsCsv(joined(lines));
    ASSERT_TRUE(std::holds_alternative<RolePercentiles>(read)) << refusalMessage(std::get<CsvRefusal>(read));
    // The role index counts from 0, so role 3 is at 2, while a total is its own index.
    EXPECT_EQ(std::get<RolePercentiles>(read)[2][5], 5);
    EXPECT_EQ(std::get<RolePercentiles>(read)[7][70], 70);
}

TEST(NormsCsv, refusesAnyTableThatIsNotEveryRankOnceNamingLineAndColumn) {
    using Edit = std::function<void(std::vector<std::string>&)>;
    struct Case {
        const char* name;
        Edit edit;
        CsvRefusal refusal;
    };
    const auto set = [](int role, int total, std::string line) {
        return [=](std::vector<std::string>& lines) { lines[lineOf(role, total)] = line; };
    };
    const std::vector<Case> cases = {
        {"noRankColumn",
         [](auto& lines) { lines[0] = "role;total;rank"; },
         {1, "PR", "в заголовке нет этого столбца: у таблицы норм должны быть столбцы role, total и PR"}},
        {"unknownRole",
         set(2, 4, "Капитан;4;4"),
         {77, "role", "такой роли нет: укажите краткое название роли или ее номер от 1 до 8"}},
        {"roleNumberNine",
         set(2, 4, "9;4;4"),
         {77, "role", "такой роли нет: укажите краткое название роли или ее номер от 1 до 8"}},
        {"totalAboveSeventy", set(1, 3, "Исполнитель;71;3"), {5, "total", "итог должен быть целым числом от 0 до 70"}},
        {"totalWithAFraction",
         set(1, 3, "Исполнитель;3,5;3"),
         {5, "total", "итог должен быть целым числом от 0 до 70"}},
        {"negativeRank",
         set(1, 3, "Исполнитель;3;-1"),
         {5, "PR", "процентильный ранг должен быть целым числом от 0 до 100"}},
        {"rankAboveHundred",
         set(1, 3, "Исполнитель;3;101"),
         {5, "PR", "процентильный ранг должен быть целым числом от 0 до 100"}},
        {"emptyRank",
         set(1, 3, "Исполнитель;3;"),
         {5, "PR", "процентильный ранг должен быть целым числом от 0 до 100"}},
        {"totalGivenTwice",
         set(1, 3, "Исполнитель;2;2"),
         {5, "total", "итог 2 роли «Исполнитель» уже задан в строке 4: оставьте одну из этих строк"}},
        {"totalMissing",
         [](auto& lines) { lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(lineOf(4, 70))); },
         {569, "total",
          "нет строки роли «Мыслитель» с итогом 70: у каждой роли должны быть строки всех итогов от 0 до 70"}},
        {"roleMissing",
         [](auto& lines) { lines.resize(lineOf(8, 0)); },
         {499, "total",
          "нет строки роли «Доводчик» с итогом 0: у каждой роли должны быть строки всех итогов от 0 до 70"}},
        {"rankFalls",
         set(5, 10, "Разведчик;10;8"),
         {296, "PR",
          "ранг итога 10 роли «Разведчик» меньше ранга итога 9 (строка 295): с ростом итога ранг не может "
          "уменьшаться"}},
        {"brokenCsv",
         set(1, 0, "Исполнитель;\"0;0"),
         {2, "total", "кавычка, открывшая ячейку, нигде не закрыта: закройте ячейку кавычкой"}},
    };
    for (const Case& c : cases) {
        // A fresh table for each case, since the edits replace, erase and cut lines.
        std::vector<std::string> lines = validLines();
        c.edit(lines);
        EXPECT_EQ(readNormsCsv(joined(lines)), NormsCsvResult(c.refusal)) << c.name;
    }
}

// Both bounds are included, so 0 and 10 pass and 11 does not. Signs, blanks, fractions and
// exponents are refused. The length of the cell settles nothing: a long run of zeros before a 5 is
// still 5, while twenty nines, too large for 64 bits, must give no value instead of overflowing.
TEST(WholeNumberCell, readsDigitsOnlyWithinTheBounds) {
    struct Case {
        const char* cell;
        std::optional<int> number;
    };
    const std::vector<Case> cases = {
        {"0", 0},
        {"10", 10},
        {"007", 7},
        {"11", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1.0", std::nullopt},
        {"1e1", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"00000000000000000005", 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wholeNumberCell(c.cell, 0, 10), c.number) << c.cell;
    }
}

} // namespace
