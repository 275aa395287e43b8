// SPDX-License-Identifier: GPL-3.0-or-later
// The cells and lines of every CSV file the conductor's program writes.

#include "analysis/CsvCells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using belbin::analysis::csvLine;
using belbin::analysis::guardFormula;
using belbin::analysis::quoteCell;

// The separator is part of each case because the same text can need quotes in one file and none in
// another: a;b is quoted when cells are split by semicolons and stays bare when they are split by
// commas.
struct CellCase {
    std::string text;
    char separator;
    std::string written;
};

// The first character decides. =SUM(A1) gains an apostrophe, while a=b and a minus after a blank
// stay as they are.
TEST(CsvCells, guardsWhatASpreadsheetWouldReadAsAFormulaAndLeavesTheRest) {
    const std::vector<std::pair<std::string, std::string>> guarded = {
        {"=SUM(A1)", "'=SUM(A1)"},
        {"+7 900", "'+7 900"},
        {"-1", "'-1"},
        {"@cmd", "'@cmd"},
        {"\t=1+2", "'\t=1+2"},
        {"\r=1+2", "'\r=1+2"},
        {"\tA-17", "'\tA-17"},
        {"a=b", "a=b"},
        {"a\tb", "a\tb"},
        {"", ""},
        {"'x", "'x"},
        {"Ё=", "Ё="},
        {"Иванов", "Иванов"},
        {"A-17", "A-17"},
        {"17", "17"},
        {"0", "0"},
        {"3,5", "3,5"},
        {" -1", " -1"},
    };
    for (const auto& [text, written] : guarded) {
        EXPECT_EQ(guardFormula(text), written) << text;
    }
}

// A separator, a quote, a line feed or a carriage return inside the cell calls for quotes, and
// inner quotes are doubled.
TEST(CsvCells, quotesWhatWouldBreakTheRow) {
    const std::vector<CellCase> cases = {
        {"Иванов", ';', "Иванов"},
        {"a;b", ';', "\"a;b\""},
        {"a;b", ',', "a;b"},
        {"a,b", ',', "\"a,b\""},
        {"a\tb", '\t', "\"a\tb\""},
        {"say \"hi\"", ';', "\"say \"\"hi\"\"\""},
        {"two\nlines", ';', "\"two\nlines\""},
        {"cr\rhere", ',', "\"cr\rhere\""},
        {"", ';', ""},
    };
    for (const CellCase& c : cases) {
        EXPECT_EQ(quoteCell(c.text, c.separator), c.written) << c.text;
    }
}

// The guard has to go on before the quotes. In the other order the cell would already begin with a
// quote character, and guardFormula would no longer see the = behind it.
TEST(CsvCells, aGuardedCellIsQuotedWithItsGuard) {
    const std::vector<CellCase> cases = {
        {"A-17", ';', "A-17"},       {"", ';', ""},
        {"=1+2", ';', "'=1+2"},      {"+7", ';', "'+7"},
        {"-3", ';', "'-3"},          {"@SUM", ';', "'@SUM"},
        {"a=b", ';', "a=b"},         {"a;b", ';', "\"a;b\""},
        {"a\tb", '\t', "\"a\tb\""},  {"a\nb", ';', "\"a\nb\""},
        {"a\rb", ';', "\"a\rb\""},   {"=a;\"b\"", ';', "\"'=a;\"\"b\"\"\""},
        {"\t=1", '\t', "\"'\t=1\""}, {"\r=1", ';', "\"'\r=1\""},
    };
    for (const CellCase& c : cases) {
        EXPECT_EQ(quoteCell(guardFormula(c.text), c.separator), c.written) << c.text;
    }
}

// The empty last cell still leaves its separator before the line end, so the cell count survives.
// No cells at all give a bare CRLF.
TEST(CsvCells, aLineJoinsItsQuotedCellsAndEndsInCrLf) {
    EXPECT_EQ(csvLine({"a", "b;c", ""}, ';'), "a;\"b;c\";\r\n");
    EXPECT_EQ(csvLine({}, ';'), "\r\n");
}

} // namespace
