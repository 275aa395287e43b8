// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/TeamReportCsv.h"

#include "analysis/CsvCells.h"

#include <algorithm>

namespace belbin::analysis {

namespace {

// The longest list decides how many code columns the table needs; it is 0 when nobody prefers any
// role, and the header then has just its two fixed fields.
std::size_t mostPreferring(const TeamAnalysis& analysis) {
    std::size_t most = 0;
    for (const auto& members : analysis.preferredBy) {
        most = std::max(most, members.size());
    }
    return most;
}

} // namespace

// Positions in the analysis index the team directly, without a check, so the team must have the
// same members in the same order as when it was analysed.
std::string teamReportCsv(const std::vector<Member>& team, const TeamAnalysis& analysis, char separator) {
    const std::size_t codeColumns = mostPreferring(analysis);
    std::vector<std::string> header = {"Роль", "Предпочитают"};
    for (std::size_t column = 1; column <= codeColumns; ++column) {
        header.push_back("Код " + std::to_string(column));
    }
    std::string csv;
    appendCsvLine(csv, header, separator);
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        const auto& preferring = analysis.preferredBy[static_cast<std::size_t>(role - 1)];
        std::vector<std::string> row = {std::string(questionnaire::roleShortName(role)),
                                        std::to_string(preferring.size())};
        for (const int position : preferring) {
            // A code is whatever the person typed: a spreadsheet must not take it for a formula.
            row.push_back(guardFormula(team[static_cast<std::size_t>(position)].code));
        }
        // A row never exceeds the header, so this only pads: with two code columns, a role nobody
        // prefers gets two empty fields.
        row.resize(header.size());
        appendCsvLine(csv, row, separator);
    }
    return csv;
}

} // namespace belbin::analysis
