// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The team report as CSV text, its cells written by the rules of CsvCells.h.
//
// A header line, then one row per role in role order: the role's short name, how many members prefer it,
// then their codes in team order. Every row has as many fields as the header, so the rows of roles that
// fewer members prefer end in empty fields:
//   Роль;Предпочитают;Код 1;Код 2
//   Исполнитель;2;A-1;B-2
//   Председатель;0;;
//   ...

#include "analysis/TeamAnalysis.h"

#include <string>
#include <vector>

namespace belbin::analysis {

// The separator is neither a quote nor a line break. The analysis is the one of this team.
std::string teamReportCsv(const std::vector<Member>& team, const TeamAnalysis& analysis, char separator);

} // namespace belbin::analysis
