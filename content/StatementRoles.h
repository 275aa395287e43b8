// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the conductor's program takes from the questionnaire's tables, in one place.

#include <string>

namespace conductor {

inline constexpr int Topics = 7;
inline constexpr int Positions = 8;
inline constexpr int Roles = 8;

std::string roleShortName(int role);
// The role whose points statement position 1..8 of topic 1..7 counts for.
int roleOfStatement(int topic, int position);

} // namespace conductor
