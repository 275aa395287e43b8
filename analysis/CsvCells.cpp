// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/CsvCells.h"

#include <algorithm>

namespace belbin::analysis {

namespace {

// A spreadsheet starts a formula with = + - or @, and drops a leading tab or carriage return before it looks.
constexpr std::string_view FormulaStarts = "=+-@\t\r";
// Used for every line, the last one included.
constexpr std::string_view LineEnd = "\r\n";

} // namespace

std::string guardFormula(std::string_view text) {
    // Only the first character decides: "a=b" stays as it is, "-5" becomes "'-5".
    if (!text.empty() && FormulaStarts.find(text.front()) != std::string_view::npos) {
        return std::string(1, '\'').append(text);
    }
    return std::string(text);
}

std::string unguardFormula(std::string_view cell) {
    // The second character is checked so that an ordinary leading apostrophe survives: "'tis" is
    // kept, "'=1" becomes "=1". A lone apostrophe is too short to be a guard.
    if (cell.size() >= 2 && cell.front() == '\'' && FormulaStarts.find(cell[1]) != std::string_view::npos) {
        cell.remove_prefix(1);
    }
    return std::string(cell);
}

// Quoting does not guard against formulas; a text needs guardFormula first, while its first
// character is still its own.
std::string quoteCell(std::string_view cell, char separator) {
    std::string quoted;
    appendQuoted(quoted, cell, separator);
    return quoted;
}

// Appends to out and leaves what it holds, so a whole file can grow in one string. A cell with
// nothing special goes in bare, an empty one as no characters at all.
void appendQuoted(std::string& out, std::string_view cell, char separator) {
    const auto special = [separator](char c) { return c == separator || c == '"' || c == '\r' || c == '\n'; };
    if (std::none_of(cell.begin(), cell.end(), special)) {
        out += cell;
        return;
    }
    out += '"';
    for (const char c : cell) {
        // The extra quote goes before the cell's own: a"b is written as "a""b".
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

// An empty list of cells still writes a line end, which readCsvTable skips as an empty line.
void appendCsvLine(std::string& out, const std::vector<std::string>& cells, char separator) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        appendQuoted(out, cells[i], separator);
    }
    out += LineEnd;
}

std::string csvLine(const std::vector<std::string>& cells, char separator) {
    std::string line;
    appendCsvLine(line, cells, separator);
    return line;
}

} // namespace belbin::analysis
