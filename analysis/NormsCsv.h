// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A norm set's ranks as a CSV file, to keep them or to bring norms made elsewhere: a header, then one row per
// role and total 0..70, in role order and by total:
//   role;total;PR
//   Исполнитель;0;0
//   Исполнитель;1;2
//   ...
// A file read back gives the ranks only, never a distribution: many groups give the same ranks, and the ranks
// are all a profile needs. So norms brought in this way are kept as a table of ranks (normSetOfRanks), and
// the group's size and distribution are unknown. The cut points of the bands are the conductor's choice, not
// the group's, so the file does not hold them.
//
// Reading takes the columns by name, in any order and among others; a row's role is its short name or its
// number 1..8, and the rows may come in any order. Each role must have each total 0..70 exactly once, with a
// rank 0..100 that never falls as the total grows.

#include "analysis/CsvRows.h"
#include "analysis/PercentileNorms.h"

#include <string>
#include <string_view>
#include <variant>

namespace belbin::analysis {

// With a UTF-8 byte order mark, so that a spreadsheet shows the role names. The separator is neither a quote
// nor a line break.
std::string normsCsv(const NormSet& norms, char separator);

using NormsCsvResult = std::variant<RolePercentiles, CsvRefusal>;

NormsCsvResult readNormsCsv(std::string_view text);

} // namespace belbin::analysis
