// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts of the conductor's window that follow from plain values: the preferred roles of a test and a
// duration. Plain C++, tested without a window.

#include "analysis/RolePreferences.h"

#include <optional>
#include <string>

namespace conductor {

// The preferred roles by their short names, the highest total first; roles tied at a total are named
// together, joined by " = ", and the two totals are parted by "; ".
//   totals 20 15 15 10 5 5 0 0 -> "Исполнитель; Председатель = Формирователь"
// Empty when all totals are equal.
std::string preferredRolesInBrief(const questionnaire::RoleScores& totals);

// Minutes and seconds, "16:38"; hours first when there are any, "1:02:05". Empty without a duration.
std::string durationText(std::optional<int> seconds);

} // namespace conductor
