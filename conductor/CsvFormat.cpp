/*
 * Turns exported tests into rows of text cells and joins the cells into CSV or tab-separated
 * lines. Each row function must follow the column order of its header function; for the statement
 * columns both go through forEachStatement, which keeps headings and values aligned. Formulas are
 * guarded while the wide and long rows are built, but quoting waits until a line is joined,
 * because it depends on the separator.
 */
#include "CsvFormat.h"

#include "Questionnaire.h"

#include <algorithm>

namespace conductor {

namespace {

std::string flag(bool value) {
    return value ? "1" : "0";
}

// A missing number leaves its cell empty, so that it cannot be taken for a zero.
std::string numberOrEmpty(const std::optional<int>& value) {
    return value ? std::to_string(*value) : std::string();
}

// Without totals the cells are still added, empty, so that later columns do not shift. The totals
// count from 0 and the roles from 1: the total under role 1's name is at index 0.
void appendTotals(Cells& cells, const ExportedTest& test) {
    for (int role = 0; role < Roles; ++role)
        cells.push_back(test.totals ? std::to_string((*test.totals)[static_cast<std::size_t>(role)]) : std::string());
}

void appendRoleNames(Cells& cells) {
    for (int role = 1; role <= Roles; ++role)
        cells.push_back(roleShortName(role));
}

// Calls cell(topic, position) for every statement in column order: topic-major, positions 1..8.
template <typename Cell> void forEachStatement(Cell cell) {
    for (int topic = 1; topic <= Topics; ++topic) {
        for (int position = 1; position <= Positions; ++position)
            cell(topic, position);
    }
}

// Topics count from 1, the array from 0. The pointer leads into test and is valid only as long as
// test is; it is null for a topic that has no row.
const TopicRow* topicOf(const ExportedTest& test, int topic) {
    const auto& row = test.topics[static_cast<std::size_t>(topic - 1)];
    return row ? &*row : nullptr;
}

std::size_t index(int position) {
    return static_cast<std::size_t>(position - 1);
}

} // namespace

// Spreadsheets read a cell that begins with one of these characters as a formula, and the
// apostrophe keeps it text: "=1+1" becomes "'=1+1", while "A-1" stays as it is.
std::string guardFormula(std::string_view text) {
    if (!text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos)
        return "'" + std::string(text);
    return std::string(text);
}

// Quotes only where the cell would break the line apart, and doubles the quotes inside: a"b
// becomes "a""b". With ';' as separator, "1,5" needs no quotes.
std::string quoteCell(std::string_view cell, char separator) {
    if (cell.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string_view::npos)
        return std::string(cell);
    std::string quoted = "\"";
    for (const char c : cell) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string csvLine(const Cells& cells, char separator) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += separator;
        line += quoteCell(cells[i], separator);
    }
    // The last line of a text ends in CR LF too, so lines can simply be put one after another.
    return line + "\r\n";
}

Cells wideHeader() {
    Cells cells = {"id", "station", "code", "surname", "date", "start", "end", "duration_s", "complete"};
    appendRoleNames(cells);
    forEachStatement([&](int t, int s) { cells.push_back("T" + std::to_string(t) + "S" + std::to_string(s)); });
    // All struck flags follow all points, so T1S1_struck comes after the last topic's points, not
    // beside T1S1.
    forEachStatement(
        [&](int t, int s) { cells.push_back("T" + std::to_string(t) + "S" + std::to_string(s) + "_struck"); });
    return cells;
}

// The texts are guarded against being read as formulas. The blocks come in wideHeader's order:
// fixed cells, totals, points, struck flags.
Cells wideRow(const ExportedTest& test) {
    Cells cells = {guardFormula(test.id),
                   guardFormula(test.station),
                   guardFormula(test.code),
                   guardFormula(test.surname),
                   test.date,
                   test.start,
                   test.end,
                   numberOrEmpty(test.durationSeconds),
                   flag(test.complete)};
    appendTotals(cells, test);
    forEachStatement([&](int t, int s) {
        const TopicRow* row = topicOf(test, t);
        // A topic without a row counts as 0 points here and as not struck below, which keeps each
        // row as wide as the header.
        cells.push_back(std::to_string(row ? row->points[index(s)] : 0));
    });
    forEachStatement([&](int t, int s) {
        const TopicRow* row = topicOf(test, t);
        cells.push_back(flag(row && row->struck[index(s)]));
    });
    return cells;
}

Cells longHeader() {
    return {"id", "code", "topic", "position", "role", "points", "struck"};
}

std::vector<Cells> longRows(const ExportedTest& test) {
    std::vector<Cells> rows;
    forEachStatement([&](int t, int s) {
        const TopicRow* row = topicOf(test, t);
        // Unlike the wide row, the long form leaves out a topic that has no row, so a test without
        // topics gives no lines.
        if (row == nullptr)
            return;
        rows.push_back({guardFormula(test.id), guardFormula(test.code), std::to_string(t), std::to_string(s),
                        roleShortName(roleOfStatement(t, s)), std::to_string(row->points[index(s)]),
                        flag(row->struck[index(s)])});
    });
    return rows;
}

Cells listHeader() {
    Cells cells = {"id", "date", "start", "station", "code", "surname", "complete"};
    appendRoleNames(cells);
    return cells;
}

// Follows listHeader, whose order differs from the wide form's: date and start come before the
// station, and there is no end or duration.
Cells listRow(const ExportedTest& test) {
    Cells cells = {test.id, test.date, test.start, test.station, test.code, test.surname, flag(test.complete)};
    appendTotals(cells, test);
    return cells;
}

std::string tabLine(const Cells& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += '\t';
        std::string cell = cells[i];
        // Tab-separated lines have no quoting, so a tab or line break inside a cell would add a
        // column or a line. Each such character becomes one space: CR LF gives two.
        std::replace_if(
            cell.begin(), cell.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
        line += cell;
    }
    return line + '\n';
}

} // namespace conductor
