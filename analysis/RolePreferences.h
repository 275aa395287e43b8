// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which team roles one person prefers, read from his eight role totals.
//
// The preferred roles are those at the highest and at the second-highest distinct total; every role tied
// at either of them is preferred. The least preferred roles are those at the lowest total. A role is never
// both: when the totals take only two distinct values, the second-highest of them is also the lowest, so
// only the roles at the highest total are preferred and those at the lowest are the least preferred. When
// all eight totals are equal the person prefers no role and has no least preferred one.
//
// Worked examples (roles 1..8):
//   totals 20 15 15 10  5  5  0  0 -> preferred 1 2 3 (20; 15 tied), least preferred 7 8 (0)
//   totals 30 30  5  5  0  0  0  0 -> preferred 1 2 3 4 (30 tied; 5 tied), least preferred 5 6 7 8
//   totals 10 10 10 10 10 10 10  0 -> two distinct totals: preferred 1..7, least preferred 8
//   totals 70  0  0  0  0  0  0  0 -> two distinct totals: preferred 1, least preferred 2..8
//   totals  0  0  0  0  0  0  0  0 -> all equal: none preferred, none least preferred
//
// Totals are taken as they are: an incomplete test (a sum below 70) is ranked the same way.

#include "content/Questionnaire.h"

#include <array>
#include <span>

namespace belbin::analysis {

// Role numbers 1..8 in some order.
using RoleOrder = std::array<int, questionnaire::RoleCount>;

// Roles 1..8 by total, highest first; equal totals keep role order.
RoleOrder rankRoles(const questionnaire::RoleScores& totals);

// The preferred roles are the head of the ranking and the least preferred its tail, so both come highest
// total first and, within a tie, in role order.
struct RolePreferences {
    RoleOrder ranking{};
    int preferredCount = 0;
    int leastPreferredCount = 0;

    // Views into the ranking: never taken from a temporary, which would leave them dangling.
    std::span<const int> preferred() const&;
    std::span<const int> leastPreferred() const&;
    std::span<const int> preferred() const&& = delete;
    std::span<const int> leastPreferred() const&& = delete;
    // Only when all eight totals are equal.
    bool prefersNone() const { return preferredCount == 0; }
    bool prefers(int role) const;
};

RolePreferences rolePreferences(const questionnaire::RoleScores& totals);

} // namespace belbin::analysis
