// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/CsvRows.h"
#include "analysis/CsvCells.h"
#include "tests/analysis/RefusalPrinting.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using namespace belbin::analysis;

using Lines = std::vector<std::pair<int, std::vector<std::string>>>;

// Flattens the rows into pairs of line number and cells, so that the expected rows can be written
// as plain brace lists and compared in one step.
Lines rowsOf(const CsvTable& table) {
    Lines rows;
    for (const CsvRow& row : table.rows) {
        rows.emplace_back(row.line, row.cells);
    }
    return rows;
}

TEST(CsvTable, readsWhatTheWritersWriteAndWhatSpreadsheetsSave) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> header;
        Lines rows;
    };
    // The byte order mark is a literal of its own because a letter a right after \xBF would be
    // taken as another digit of the escape.
    const std::vector<Case> cases = {
        {"byteOrderMarkAndSemicolons",
         "\xEF\xBB\xBF"
         "a;b\r\n1;2\r\n",
         {"a", "b"},
         {{2, {"1", "2"}}}},
        {"commasWithoutMark", "a,b\n1,2\n", {"a", "b"}, {{2, {"1", "2"}}}},
        {"semicolonsWinOverCommas", "a;b,c\r\n1;2,3\r\n", {"a", "b,c"}, {{2, {"1", "2,3"}}}},
        {"quotedSeparatorQuoteAndBreak",
         "a;b\r\n\"x;y\";\"say \"\"hi\"\"\r\nnext\"\r\n3;4\r\n",
         {"a", "b"},
         {{2, {"x;y", "say \"hi\"\r\nnext"}}, {4, {"3", "4"}}}},
        {"emptyLinesAreSkippedButCounted", "a;b\r\n\r\n1;2\r\n\n", {"a", "b"}, {{3, {"1", "2"}}}},
        {"noLineEndAtTheEnd", "a;b\r\n1;", {"a", "b"}, {{2, {"1", ""}}}},
        {"emptyCells", "a;b;c\r\n;;\r\n", {"a", "b", "c"}, {{2, {"", "", ""}}}},
        {"headerOnly", "a;b\r\n", {"a", "b"}, {}},
    };
    for (const Case& c : cases) {
        const CsvTableResult result = readCsvTable(c.text);
        // The streamed message is evaluated only when the assertion fails, so std::get<CsvRefusal>
        // is not reached while the result holds a table.
        ASSERT_TRUE(std::holds_alternative<CsvTable>(result))
            << c.name << ": " << refusalMessage(std::get<CsvRefusal>(result));
        const CsvTable& table = std::get<CsvTable>(result);
        EXPECT_EQ(table.header, c.header) << c.name;
        EXPECT_EQ(rowsOf(table), c.rows) << c.name;
    }
}

TEST(CsvTable, refusesWhatNoCsvWriterWritesNamingLineAndColumn) {
    struct Case {
        const char* name;
        std::string text;
        CsvRefusal refusal;
    };
    const std::vector<Case> cases = {
        {"empty", "", {1, "1", "в файле нет строки заголовка: первой строкой должны идти названия столбцов"}},
        {"onlyEmptyLines",
         "\r\n\r\n",
         {1, "1", "в файле нет строки заголовка: первой строкой должны идти названия столбцов"}},
        {"duplicateColumn",
         "a;b;a\r\n",
         {1, "a", "столбец с этим названием встречается в заголовке дважды: оставьте один из них"}},
        {"tooFewCells",
         "a;b;c\r\n1;2\r\n",
         {2, "c",
          "в строке 2 ячеек, а в заголовке 3: в каждой строке должно быть столько ячеек, сколько столбцов в "
          "заголовке"}},
        {"tooManyCells",
         "a;b\r\n1;2\r\n1;2;3\r\n",
         {3, "3",
          "в строке 3 ячеек, а в заголовке 2: в каждой строке должно быть столько ячеек, сколько столбцов в "
          "заголовке"}},
        {"quoteInPlainCell",
         "a;b\r\n1;x\"y\r\n",
         {2, "b", "кавычка внутри ячейки без кавычек: заключите всю ячейку в кавычки и удвойте кавычки в ней"}},
        {"unclosedQuoteNamesWhereItOpened",
         "a;b\r\n1;2\r\n3;\"open\r\nstill\r\n",
         {3, "b", "кавычка, открывшая ячейку, нигде не закрыта: закройте ячейку кавычкой"}},
        {"textAfterClosingQuote",
         "a;b\r\n\"x\"y;2\r\n",
         {2, "a", "после закрывающей кавычки ячейки стоит текст: уберите его или перенесите внутрь кавычек"}},
        {"quoteInHeader",
         "a;b\"\r\n",
         {1, "2", "кавычка внутри ячейки без кавычек: заключите всю ячейку в кавычки и удвойте кавычки в ней"}},
        {"unnamedColumnByItsNumber",
         "a;\r\n1\r\n",
         {2, "2",
          "в строке 1 ячеек, а в заголовке 2: в каждой строке должно быть столько ячеек, сколько столбцов в "
          "заголовке"}},
        {"unnamedColumnsTwice",
         "a;;\r\n",
         {1, "3", "столбец с этим названием встречается в заголовке дважды: оставьте один из них"}},
        {"lineCountedPastABreakInQuotes",
         "a;b\r\n\"1\r\n2\";3\r\n4\r\n",
         {4, "b",
          "в строке 1 ячеек, а в заголовке 2: в каждой строке должно быть столько ячеек, сколько столбцов в "
          "заголовке"}},
    };
    for (const Case& c : cases) {
        // Comparing whole results also fails a case whose text was wrongly read as a table.
        EXPECT_EQ(readCsvTable(c.text), CsvTableResult(c.refusal)) << c.name;
    }
    EXPECT_EQ(refusalMessage({5, "T3S2", "причина"}), "строка 5, столбец T3S2: причина");
}

// The index counts from 0, and an unknown name gives no value rather than a refusal.
TEST(CsvTable, findsAColumnByItsName) {
    const CsvTable table = std::get<CsvTable>(readCsvTable("id;code\r\n"));
    EXPECT_EQ(table.columnOf("code"), 1u);
    EXPECT_EQ(table.columnOf("surname"), std::nullopt);
}

// An apostrophe comes off only when a character that needs the guard follows it. That is why a
// lone apostrophe and ''=x, which guardFormula leaves alone, also come back whole.
TEST(CsvCells, unguardingGivesBackEveryGuardedText) {
    for (const std::string text : {"=1+2", "+7", "-7", "@x", "\tx", "\rx", "plain", "", "'", "a'=b", "''=x"}) {
        EXPECT_EQ(unguardFormula(guardFormula(text)), text) << text;
    }
    // Such a text itself loses its apostrophe: it cannot be told from a guarded one.
    EXPECT_EQ(unguardFormula("'=x"), "=x");
    // The x after the apostrophe would never have been guarded, so the apostrophe belongs to the
    // text.
    EXPECT_EQ(unguardFormula("'x"), "'x");
}

} // namespace
