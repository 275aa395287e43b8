// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/CsvRows.h"

#include <algorithm>
#include <set>

namespace belbin::analysis {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Decides from the text up to the first line feed, before any cell is read, so separators inside
// quoted names count as well. A header of one column has neither character and falls back to ';',
// which does no harm as no separator is then needed.
char separatorOf(std::string_view text) {
    const std::string_view headerLine = text.substr(0, text.find('\n'));
    const bool commasOnly =
        headerLine.find(';') == std::string_view::npos && headerLine.find(',') != std::string_view::npos;
    return commasOnly ? ',' : ';';
}

// A refusal of the reader: the cell by its place in its line, which the header turns into a name.
struct CellProblem {
    // The line on which the cell begins, even when the fault shows up lines later.
    int line = 0;
    std::size_t cell = 0;
    std::string reason;
};

// Reads the text one line of cells at a time (a quoted cell may span several lines of the file).
class RecordReader {
public:
    RecordReader(std::string_view text, char separator) : text_(text), separator_(separator) {}

    // Also true for an empty text, so callers test it before next().
    bool done() const { return at_ >= text_.size(); }

    // The cells up to the end of a line outside quotes; the reader stands past it.
    std::variant<CsvRow, CellProblem> next() {
        // The row keeps the line it starts on; line_ may move on while a quoted cell is read.
        CsvRow row{line_, {}};
        for (;;) {
            // The cell is added before it is read, so a separator at the very end of the text
            // still yields a last empty cell: "a;" gives two cells.
            row.cells.emplace_back();
            // Taken before readQuoted advances line_, so an unclosed quote is reported where it
            // was opened rather than at the end of the file.
            const int cellLine = line_;
            std::optional<std::string> problem =
                peek(0) == '"' ? readQuoted(row.cells.back()) : readPlain(row.cells.back());
            if (problem) {
                return CellProblem{cellLine, row.cells.size() - 1, std::move(*problem)};
            }
            if (done()) {
                return row;
            }
            if (text_[at_] == separator_) {
                ++at_;
                continue;
            }
            // At a line end: the cell readers stop nowhere else.
            at_ += peek(0) == '\r' ? 2 : 1;
            ++line_;
            return row;
        }
    }

private:
    // Gives '\0' past the end, so looking ahead needs no bounds check. Since a text may hold that
    // character itself, the end is told by done().
    char peek(std::size_t ahead) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }

    // A carriage return ends a cell only together with a line feed; alone it is part of the cell's
    // text.
    bool atCellEnd() const { return peek(0) == separator_ || peek(0) == '\n' || (peek(0) == '\r' && peek(1) == '\n'); }

    std::optional<std::string> readPlain(std::string& cell) {
        for (; !done() && !atCellEnd(); ++at_) {
            // The opening quote was already sent to readQuoted by next(), so a quote met here
            // stands inside a bare cell, as in a"b.
            if (text_[at_] == '"') {
                return "кавычка внутри ячейки без кавычек: заключите всю ячейку в кавычки и удвойте кавычки в ней";
            }
            cell += text_[at_];
        }
        return std::nullopt;
    }

    std::optional<std::string> readQuoted(std::string& cell) {
        // Starts past the opening quote. Separators and line breaks are ordinary text until a
        // quote that is not doubled.
        for (++at_;; ++at_) {
            if (done()) {
                return "кавычка, открывшая ячейку, нигде не закрыта: закройте ячейку кавычкой";
            }
            if (text_[at_] == '"') {
                if (peek(1) != '"') {
                    ++at_;
                    break;
                }
                // Steps onto the second quote of a pair, and the append below adds that one:
                // "x""y" gives x"y.
                ++at_;
            } else if (text_[at_] == '\n') {
                // Only the line feed counts, so CR LF inside a cell adds one line; both characters
                // stay in the cell.
                ++line_;
            }
            cell += text_[at_];
        }
        // Keeps the promise next() relies on: a cell reader returns without a problem only at the
        // end of the text, a separator or a line end.
        if (!done() && !atCellEnd()) {
            return "после закрывающей кавычки ячейки стоит текст: уберите его или перенесите внутрь кавычек";
        }
        return std::nullopt;
    }

    std::string_view text_;
    char separator_;
    std::size_t at_ = 0;
    int line_ = 1;
};

// A line holding just "" reads the same and is skipped too; a line of separators has more cells
// and is not.
bool isEmptyLine(const CsvRow& row) {
    return row.cells.size() == 1 && row.cells.front().empty();
}

// An index past the header is allowed and gives its number, which is how a surplus cell gets a
// name.
std::string headerColumnName(const std::vector<std::string>& header, std::size_t index) {
    return index < header.size() && !header[index].empty() ? header[index] : std::to_string(index + 1);
}

// Unnamed columns collide as well: with two empty names the second is refused and named by its
// number.
std::optional<CsvRefusal> duplicateColumn(const CsvRow& header) {
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < header.cells.size(); ++i) {
        if (!seen.insert(header.cells[i]).second) {
            return CsvRefusal{header.line, headerColumnName(header.cells, i),
                              "столбец с этим названием встречается в заголовке дважды: оставьте один из них"};
        }
    }
    return std::nullopt;
}

CsvRefusal cellCountRefusal(const CsvRow& row, const std::vector<std::string>& header) {
    // The smaller count is the index of the first cell that is missing or surplus. With 5 columns,
    // a row of 3 cells names the fourth column, a row of 7 names "6".
    return {row.line, headerColumnName(header, std::min(row.cells.size(), header.size())),
            "в строке " + std::to_string(row.cells.size()) + " ячеек, а в заголовке " + std::to_string(header.size()) +
                ": в каждой строке должно быть столько ячеек, сколько столбцов в заголовке"};
}

} // namespace

std::string refusalMessage(const CsvRefusal& refusal) {
    return "строка " + std::to_string(refusal.line) + ", столбец " + refusal.column + ": " + refusal.reason;
}

std::string CsvTable::columnName(std::size_t index) const {
    return headerColumnName(header, index);
}

std::optional<std::size_t> CsvTable::columnOf(std::string_view name) const {
    const auto found = std::find(header.begin(), header.end(), name);
    // The comparison is exact, case and blanks included.
    return found == header.end() ? std::nullopt : std::optional(static_cast<std::size_t>(found - header.begin()));
}

// Reads until the first problem and then returns only the refusal, never a partial table. The
// first line that is not empty becomes the header, wherever it stands.
CsvTableResult readCsvTable(std::string_view text) {
    if (text.starts_with(ByteOrderMark)) {
        // Left in place, the mark would become part of the first column's name and columnOf would
        // miss it.
        text.remove_prefix(ByteOrderMark.size());
    }
    RecordReader reader(text, separatorOf(text));
    std::optional<CsvTable> table;
    while (!reader.done()) {
        auto read = reader.next();
        if (const auto* problem = std::get_if<CellProblem>(&read)) {
            // A fault in the header itself has no names to draw on yet, so the column is given by
            // number.
            const std::string column =
                table ? headerColumnName(table->header, problem->cell) : std::to_string(problem->cell + 1);
            return CsvRefusal{problem->line, column, problem->reason};
        }
        CsvRow& row = std::get<CsvRow>(read);
        if (isEmptyLine(row)) {
            continue;
        }
        if (!table) {
            if (std::optional<CsvRefusal> duplicate = duplicateColumn(row)) {
                return *duplicate;
            }
            table = CsvTable{std::move(row.cells), {}};
            continue;
        }
        // This check lets later code index a row's cells with any index found in the header.
        if (row.cells.size() != table->header.size()) {
            return cellCountRefusal(row, table->header);
        }
        table->rows.push_back(std::move(row));
    }
    if (!table) {
        return CsvRefusal{1, "1", "в файле нет строки заголовка: первой строкой должны идти названия столбцов"};
    }
    return std::move(*table);
}

std::optional<int> wholeNumberCell(std::string_view cell, int lowest, int highest) {
    // More digits than any bound of an int has could overflow; leading zeros are still read ("007").
    const std::size_t significant = std::min(cell.find_first_not_of('0'), cell.size());
    // Nine digits give at most 999999999, which an int holds; a highest above that could never be
    // reached. For "000" significant equals the size, no digits are left to add up and the result
    // is 0.
    if (cell.empty() || cell.size() - significant > 9 ||
        !std::ranges::all_of(cell, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int number = 0;
    for (const char c : cell.substr(significant)) {
        number = number * 10 + (c - '0');
    }
    return number >= lowest && number <= highest ? std::optional(number) : std::nullopt;
}

} // namespace belbin::analysis
