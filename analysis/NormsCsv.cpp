// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/NormsCsv.h"

#include "analysis/CsvCells.h"

#include <array>
#include <optional>

namespace belbin::analysis {

namespace {

// Writes a norm set's ranks as CSV text and reads such text back as a table of ranks, or as a
// refusal naming a line and a column. Reading splits the text into a table, finds the three
// columns by their headers, and adds the rows one by one to a grid that checks their cells and
// refuses repeats. Only after the last row is the grid searched for missing totals and falling
// ranks, since the rows may come in any order. The first refusal ends the reading, so ranks are
// returned only from a grid that passed every step.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view RoleColumn = "role";
constexpr std::string_view TotalColumn = "total";
constexpr std::string_view RankColumn = "PR";

std::size_t at(int number) {
    return static_cast<std::size_t>(number);
}

// The short names are tried first, by exact comparison; a cell that matches none of them is read
// as a whole number from 1 to RoleCount. Both spellings end in the same role number, so one file
// may mix them.
std::optional<int> roleOfCell(std::string_view cell) {
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        if (cell == questionnaire::roleShortName(role)) {
            return role;
        }
    }
    return wholeNumberCell(cell, 1, questionnaire::RoleCount);
}

std::string quotedRole(int role) {
    return "роли «" + std::string(questionnaire::roleShortName(role)) + "»";
}

// The columns of the ranks, found by name.
struct RankColumns {
    std::size_t role = 0;
    std::size_t total = 0;
    std::size_t rank = 0;
};

std::variant<RankColumns, CsvRefusal> rankColumns(const CsvTable& table) {
    std::array<std::size_t, 3> found{};
    const std::array<std::string_view, 3> names = {RoleColumn, TotalColumn, RankColumn};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::optional<std::size_t> column = table.columnOf(names[i]);
        if (!column) {
            return CsvRefusal{1, std::string(names[i]),
                              "в заголовке нет этого столбца: у таблицы норм должны быть столбцы role, total и PR"};
        }
        found[i] = *column;
    }
    return RankColumns{found[0], found[1], found[2]};
}

// The rank and the line of every role's totals as they are read; line 0 where a total has no row yet.
class RankGrid {
public:
    // All three cells are checked before either table is touched: role and total become array
    // indexes below, and a refused row leaves the grid as it was.
    std::optional<CsvRefusal> add(const CsvRow& row, const RankColumns& columns) {
        const std::optional<int> role = roleOfCell(row.cells[columns.role]);
        if (!role) {
            return CsvRefusal{row.line, std::string(RoleColumn),
                              "такой роли нет: укажите краткое название роли или ее номер от 1 до 8"};
        }
        const std::optional<int> total = wholeNumberCell(row.cells[columns.total], 0, HighestTotal);
        if (!total) {
            return CsvRefusal{row.line, std::string(TotalColumn), "итог должен быть целым числом от 0 до 70"};
        }
        const std::optional<int> rank = wholeNumberCell(row.cells[columns.rank], 0, 100);
        if (!rank) {
            return CsvRefusal{row.line, std::string(RankColumn),
                              "процентильный ранг должен быть целым числом от 0 до 100"};
        }
        int& line = lines_[at(*role - 1)][at(*total)];
        if (line != 0) {
            return CsvRefusal{row.line, std::string(TotalColumn),
                              "итог " + std::to_string(*total) + " " + quotedRole(*role) + " уже задан в строке " +
                                  std::to_string(line) + ": оставьте одну из этих строк"};
        }
        line = row.line;
        ranks_[at(*role - 1)][at(*total)] = *rank;
        return std::nullopt;
    }

    // The first total missing, else the first rank that falls, by role and total.
    std::optional<CsvRefusal> gap(int endLine) const {
        for (int role = 1; role <= questionnaire::RoleCount; ++role) {
            for (int total = 0; total <= HighestTotal; ++total) {
                if (lines_[at(role - 1)][at(total)] == 0) {
                    return CsvRefusal{endLine, std::string(TotalColumn),
                                      "нет строки " + quotedRole(role) + " с итогом " + std::to_string(total) +
                                          ": у каждой роли должны быть строки всех итогов от 0 до 70"};
                }
            }
        }
        // Comparing neighbours is enough to prove the whole run never falls, and equal ranks pass.
        // Ranks 20, 20, 19 for totals 10, 11, 12 are refused at the row of total 12, wherever in
        // the file it stands.
        for (int role = 1; role <= questionnaire::RoleCount; ++role) {
            for (int total = 1; total <= HighestTotal; ++total) {
                if (ranks_[at(role - 1)][at(total)] < ranks_[at(role - 1)][at(total - 1)]) {
                    return CsvRefusal{lines_[at(role - 1)][at(total)], std::string(RankColumn),
                                      "ранг итога " + std::to_string(total) + " " + quotedRole(role) +
                                          " меньше ранга итога " + std::to_string(total - 1) + " (строка " +
                                          std::to_string(lines_[at(role - 1)][at(total - 1)]) +
                                          "): с ростом итога ранг не может уменьшаться"};
                }
            }
        }
        return std::nullopt;
    }

    const RolePercentiles& ranks() const { return ranks_; }

private:
    RolePercentiles ranks_{};
    std::array<std::array<int, TotalValues>, questionnaire::RoleCount> lines_{};
};

} // namespace

std::string normsCsv(const NormSet& norms, char separator) {
    std::string csv(ByteOrderMark);
    appendCsvLine(csv, {std::string(RoleColumn), std::string(TotalColumn), std::string(RankColumn)}, separator);
    // Every total is written, including those nobody in the group reached, because readNormsCsv
    // refuses a role with any total missing.
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        for (int total = 0; total <= HighestTotal; ++total) {
            appendCsvLine(csv,
                          {std::string(questionnaire::roleShortName(role)), std::to_string(total),
                           std::to_string(norms.percentileRank(role, total))},
                          separator);
        }
    }
    return csv;
}

NormsCsvResult readNormsCsv(std::string_view text) {
    CsvTableResult read = readCsvTable(text);
    if (auto* refused = std::get_if<CsvRefusal>(&read)) {
        return std::move(*refused);
    }
    // The table is a reference into read, so read has to live until the last row has been added.
    const CsvTable& table = std::get<CsvTable>(read);
    const auto columns = rankColumns(table);
    if (const auto* refused = std::get_if<CsvRefusal>(&columns)) {
        return *refused;
    }
    RankGrid grid;
    for (const CsvRow& row : table.rows) {
        if (std::optional<CsvRefusal> refused = grid.add(row, std::get<RankColumns>(columns))) {
            return std::move(*refused);
        }
    }
    // A missing row belongs after the last one.
    const int endLine = (table.rows.empty() ? 1 : table.rows.back().line) + 1;
    if (std::optional<CsvRefusal> refused = grid.gap(endLine)) {
        return std::move(*refused);
    }
    return grid.ranks();
}

} // namespace belbin::analysis
