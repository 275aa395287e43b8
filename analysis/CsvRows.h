// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading back the CSV files the conductor's program writes (CsvCells.h), and such files edited in a
// spreadsheet or made elsewhere: a UTF-8 byte order mark or none; ";" or "," between cells, whichever the
// header line uses (";" when it holds both); cells quoted by RFC 4180, quotes doubled; CR LF or LF line ends;
// empty lines skipped. Every refusal names where it is, counted as an editor counts: the header is line 1,
// and a line break inside a quoted cell starts a new line.
//   readCsvRows("\xEF\xBB\xBFa;b\r\n1;\"x;y\"\r\n")   header {a, b}, one row at line 2: {1, x;y}

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace belbin::analysis {

// Why a file cannot be read, where: the column by its header's name (or its number, before the header is read).
struct CsvRefusal {
    int line = 0;
    std::string column;
    std::string reason;

    friend bool operator==(const CsvRefusal&, const CsvRefusal&) = default;
};

// "строка 5, столбец T3S2: " and the reason.
std::string refusalMessage(const CsvRefusal& refusal);

struct CsvRow {
    int line = 0;
    std::vector<std::string> cells;

    friend bool operator==(const CsvRow&, const CsvRow&) = default;
};

struct CsvTable {
    std::vector<std::string> header;
    // Each row has as many cells as the header.
    std::vector<CsvRow> rows;

    // Where the header names the column; a name the header gives twice is refused when reading.
    std::optional<std::size_t> columnOf(std::string_view name) const;
    // How a refusal names the column at index: its header's name, or its number (from 1) where it has none.
    std::string columnName(std::size_t index) const;

    friend bool operator==(const CsvTable&, const CsvTable&) = default;
};

using CsvTableResult = std::variant<CsvTable, CsvRefusal>;

CsvTableResult readCsvTable(std::string_view text);

// A cell holding a whole number lowest..highest (0 <= lowest) in decimal digits only, as the program writes
// numbers: no sign, no blank, no fraction.
std::optional<int> wholeNumberCell(std::string_view cell, int lowest, int highest);

} // namespace belbin::analysis
