// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/core/CsvFormat.h"

#include "analysis/CsvCells.h"
#include "content/Questionnaire.h"

#include <algorithm>
#include <cctype>

namespace conductor {

using belbin::analysis::guardFormula;

namespace {

// Lays out an ExportedTest as text cells in three forms, wide, long and terminal list, each with
// its own header. Header and row are built apart and match by position alone, so a column added to
// one needs the same place in the other. The append helpers push a fixed number of cells even when
// the test has no data, which keeps later columns aligned, and forEachStatement gives headers and
// rows one statement order. xlsxText and tabLine work on finished texts, escaping for a workbook
// and joining for a terminal.
std::string flag(bool value) {
    return value ? "1" : "0";
}

std::string numberOrEmpty(const std::optional<int>& value) {
    return value ? std::to_string(*value) : std::string();
}

// A test without totals still gets RoleCount cells, all empty. The loop counts from 0 because it
// indexes the array, whereas role numbers start at 1.
void appendTotals(Cells& cells, const ExportedTest& test) {
    for (int role = 0; role < questionnaire::RoleCount; ++role) {
        cells.push_back(test.totals ? std::to_string((*test.totals)[static_cast<std::size_t>(role)]) : std::string());
    }
}

void appendRoleNames(Cells& cells, std::string_view suffix = {}) {
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        std::string name(questionnaire::roleShortName(role));
        cells.push_back(name.append(suffix));
    }
}

// value_or supplies a default array only so that the loops run once per role; its placeholder
// values are not written, since each cell asks test.standings again. All ranks come before all
// bands, as in wideHeader.
void appendStandings(Cells& cells, const ExportedTest& test) {
    for (const RoleStanding& standing : test.standings.value_or(RoleStandings{})) {
        cells.push_back(test.standings ? std::to_string(standing.percentileRank) : std::string());
    }
    for (const RoleStanding& standing : test.standings.value_or(RoleStandings{})) {
        cells.push_back(test.standings ? std::string(questionnaire::bandName(standing.band)) : std::string());
    }
}

// Calls cell(topic, position) for every statement in column order: topic-major, positions 1..8.
template <typename Cell> void forEachStatement(Cell cell) {
    for (int topic = 1; topic <= questionnaire::TopicCount; ++topic) {
        for (int position = 1; position <= questionnaire::StatementsPerTopic; ++position) {
            cell(topic, position);
        }
    }
}

// The pointer leads into test itself and is good only while test lives; null means the topic was
// not reached. topic counts from 1 and is not range-checked here.
const TopicRow* topicOf(const ExportedTest& test, int topic) {
    const auto& row = test.topics[static_cast<std::size_t>(topic - 1)];
    return row ? &*row : nullptr;
}

// Turns a number counted from 1 into an array index, for statement positions and, in longRows, for
// topics. A position of 0 would wrap to a huge index.
std::size_t index(int position) {
    return static_cast<std::size_t>(position - 1);
}

// "T3S5" and "T3S5_struck".
std::string statementColumn(int topic, int position, std::string_view suffix) {
    std::string name(1, 'T');
    name += std::to_string(topic);
    name += 'S';
    name += std::to_string(position);
    name += suffix;
    return name;
}

} // namespace

std::string xlsxText(std::string_view text) {
    const auto codedCharacterAt = [text](std::size_t at) {
        constexpr std::size_t Length = 7; // _xHHHH_
        // The length test comes first and keeps the later reads inside the text. The caller has
        // already matched the leading underscore. The cast to unsigned char is needed because
        // bytes of Cyrillic UTF-8 can be negative as char, which isxdigit does not accept.
        return at + Length <= text.size() && text[at + 1] == 'x' && text[at + Length - 1] == '_' &&
               std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at + 2),
                           text.begin() + static_cast<std::ptrdiff_t>(at + Length - 1),
                           [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
    };
    std::string written;
    written.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Only the prefix is inserted and the loop moves on by one byte, so sequences sharing an
        // underscore are both found: in "_x0041_x0042_" the underscores at 0 and 6 are coded, the
        // last one is not. Other underscores stay as they are.
        if (text[at] == '_' && codedCharacterAt(at)) {
            written += "_x005F";
        }
        written += text[at];
    }
    return written;
}

std::string_view kindText(questionnaire::Perspective kind) {
    return kind == questionnaire::Perspective::Observer ? "observer" : "self";
}

Cells wideHeader() {
    Cells cells = {"id",   "station", "code", "kind",       "subject_code", "surname",
                   "date", "start",   "end",  "duration_s", "complete"};
    appendRoleNames(cells);
    appendRoleNames(cells, "_PR");
    appendRoleNames(cells, "_зона");
    forEachStatement([&](int t, int s) { cells.push_back(statementColumn(t, s, "")); });
    forEachStatement([&](int t, int s) { cells.push_back(statementColumn(t, s, "_struck")); });
    cells.insert(cells.end(), {"verified", "problem"});
    return cells;
}

// The free texts pass through guardFormula so that a spreadsheet does not take them for formulas.
// kindText gives one of two fixed words and flag gives 0 or 1, so these go in directly.
Cells wideRow(const ExportedTest& test) {
    Cells cells = {guardFormula(test.id),
                   guardFormula(test.station),
                   guardFormula(test.code),
                   std::string(kindText(test.kind)),
                   guardFormula(test.subjectCode),
                   guardFormula(test.surname),
                   test.date,
                   test.start,
                   test.end,
                   numberOrEmpty(test.durationSeconds),
                   flag(test.complete)};
    appendTotals(cells, test);
    appendStandings(cells, test);
    // A topic never reached has neither points nor strikes: its cells stay empty, unlike answered zeros.
    forEachStatement([&](int t, int s) {
        const TopicRow* row = topicOf(test, t);
        cells.push_back(row ? std::to_string(row->points[index(s)]) : std::string());
    });
    // Strikes need a second pass because the header puts every points column before the first
    // struck one.
    forEachStatement([&](int t, int s) {
        const TopicRow* row = topicOf(test, t);
        cells.push_back(row ? flag(row->struck[index(s)]) : std::string());
    });
    cells.push_back(flag(test.verified));
    cells.push_back(guardFormula(test.problem));
    return cells;
}

Cells longHeader() {
    return {"id", "code", "kind", "subject_code", "topic", "position", "role", "points", "struck"};
}

std::vector<Cells> longRows(const ExportedTest& test) {
    // The role of each statement, looked up once for all rows of all tests.
    static const auto roles = [] {
        std::array<std::array<std::string, questionnaire::StatementsPerTopic>, questionnaire::TopicCount> names;
        forEachStatement([&](int t, int s) {
            names[index(t)][index(s)] = questionnaire::roleShortName(questionnaire::roleOfStatement(t, s));
        });
        return names;
    }();
    // These four values repeat in each row of the test, so they are guarded and converted once,
    // outside the loop.
    const std::string id = guardFormula(test.id);
    const std::string code = guardFormula(test.code);
    const std::string kind(kindText(test.kind));
    const std::string subjectCode = guardFormula(test.subjectCode);
    std::vector<Cells> rows;
    forEachStatement([&](int t, int s) {
        const TopicRow* row = topicOf(test, t);
        // The return leaves only the lambda, so the statements of an unreached topic are passed
        // over and later topics still get their rows. A test with no topic reached yields no rows
        // at all.
        if (row == nullptr) {
            return;
        }
        rows.push_back({id, code, kind, subjectCode, std::to_string(t), std::to_string(s), roles[index(t)][index(s)],
                        std::to_string(row->points[index(s)]), flag(row->struck[index(s)])});
    });
    return rows;
}

Cells listHeader() {
    Cells cells = {"id", "date", "start", "station", "code", "kind", "subject_code", "surname", "complete"};
    appendRoleNames(cells);
    cells.emplace_back("проверка");
    return cells;
}

// The texts go in without guardFormula, unlike in the two export layouts: a terminal does not
// evaluate formulas, and the guard would alter what is shown.
Cells listRow(const ExportedTest& test) {
    Cells cells = {test.id,          test.date,    test.start,
                   test.station,     test.code,    std::string(kindText(test.kind)),
                   test.subjectCode, test.surname, flag(test.complete)};
    appendTotals(cells, test);
    // The note counts only for a test that passed: note "x" gives "ок (x)", an empty one plain
    // "ок". A failed test shows its problem and leaves the note out.
    const std::string passed = test.note.empty() ? std::string("ок") : "ок (" + test.note + ")";
    cells.push_back(test.verified ? passed : "ОШИБКА: " + test.problem);
    return cells;
}

std::string tabLine(const Cells& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            line += '\t';
        }
        // The cell is copied because cells is const. Replacing byte by byte cannot split a UTF-8
        // character, since its multi-byte sequences contain no ASCII bytes. A CR LF pair becomes
        // two blanks.
        std::string cell = cells[i];
        std::replace_if(
            cell.begin(), cell.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
        line += cell;
    }
    return line + '\n';
}

} // namespace conductor
