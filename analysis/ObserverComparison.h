// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a person's own totals compare with what colleagues saw in him. Observers answer the statements of the
// same roles, so the same key gives them eight totals, and each role is compared as the self total beside the
// observers' mean and range. The mean is read against norms (or ranked) rounded half up to a whole total, as a
// total always is; the observers' mean of the ranking is exact, because the sums rank as the means do.
//
// Worked example (roles 1..8, no norms), self 20 15 10 10 5 5 5 0, observers 10 10 20 5 5 5 10 5 and
// 20 10 30 0 0 0 5 5: means 15 10 25 2,5 2,5 2,5 7,5 5, ranges 10–20 10–10 20–30 0–5 0–5 0–5 5–10 5–5. The self
// prefers 1 and 2, the observers' mean prefers 3 and 1: only the self sees role 2, only the observers role 3,
// and both observers prefer roles 1 and 3 (the first 3, then 1, 2 and 7 tied; the second 3, then 1).

#include "analysis/PercentileNorms.h"

#include <array>
#include <optional>
#include <vector>

namespace belbin::analysis {

// Fewer observers than this leave too much to one colleague's view of the person.
inline constexpr int RecommendedObservers = 4;

struct RoleComparison {
    int role = 0;
    int self = 0;
    double observersMean = 0;
    int observersLowest = 0;
    int observersHighest = 0;
    // Only when read against norms.
    std::optional<questionnaire::Band> selfBand;
    std::optional<questionnaire::Band> observersBand;
};

struct ObserverComparison {
    int observerCount = 0;
    // In role order.
    std::array<RoleComparison, questionnaire::RoleCount> roles{};
    // Role numbers in role order: preferred by the self totals and not by the observers' mean, and the reverse.
    std::vector<int> preferredBySelfOnly;
    std::vector<int> preferredByObserversOnly;
    // Role numbers in role order that every one of two or more observers places among the preferred roles.
    std::vector<int> agreedPreferred;

    bool preliminary() const { return observerCount < RecommendedObservers; }
};

// The observers' totals are at least one assessment's. Each side is read against its own norm set when it has
// one (the self against selfNorms, every observer and the observers' mean against observerNorms); without a set a
// side prefers the roles of its highest totals.
ObserverComparison compareWithObservers(const questionnaire::RoleScores& self,
                                        const std::vector<questionnaire::RoleScores>& observers,
                                        const NormSet* selfNorms = nullptr, const NormSet* observerNorms = nullptr);

// The mean of each role over the assessments (at least one), rounded half up to whole points.
questionnaire::RoleScores roundedMeans(const std::vector<questionnaire::RoleScores>& assessments);

} // namespace belbin::analysis
