// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/ObserverComparison.h"

#include "analysis/TeamAnalysis.h"

#include <algorithm>

namespace belbin::analysis {

namespace {

// Sets a person's own totals beside those of the observers, role by role and as lists of preferred
// roles. The sums taken here feed the exact means, the rounded means and the ranking without
// norms. compareWithObservers rounds the means once for all roles, then builds its lists by set
// operations on the role numbers from preferredRoles. Both kinds of mean divide by the number of
// assessments, so there must be at least one.
questionnaire::RoleScores sums(const std::vector<questionnaire::RoleScores>& assessments) {
    questionnaire::RoleScores summed{};
    for (const questionnaire::RoleScores& totals : assessments) {
        for (std::size_t i = 0; i < summed.size(); ++i) {
            summed[i] += totals[i];
        }
    }
    return summed;
}

// The observers' mean prefers: against norms, the band of its rounded totals; without, the highest means, which
// rank exactly as the sums do.
std::vector<int> preferredByMean(const std::vector<questionnaire::RoleScores>& observers, const NormSet* norms) {
    // Norms are looked up by whole totals, hence the rounding. Without norms rounding could create
    // false ties: from two observers, sums 5 and 6 mean 2.5 and 3, and both would round to 3.
    return norms != nullptr ? preferredRoles(roundedMeans(observers), norms) : preferredRoles(sums(observers));
}

// The set algorithms need both lists in ascending order, which role order gives, and the result
// keeps it. Roles 1, 3 without 1, 2 leave 3.
std::vector<int> difference(const std::vector<int>& roles, const std::vector<int>& without) {
    std::vector<int> left;
    std::ranges::set_difference(roles, without, std::back_inserter(left));
    return left;
}

std::vector<int> preferredByEveryone(const std::vector<questionnaire::RoleScores>& observers, const NormSet* norms) {
    if (observers.size() < 2) {
        return {};
    }
    // The loop meets the first observer again, which changes nothing, as a set intersected with
    // itself stays the same. Each step writes to a fresh vector because the output must not
    // overlap the inputs. Roles 1, 2, 3, 7 and then 1, 3 leave 1, 3.
    std::vector<int> agreed = preferredRoles(observers.front(), norms);
    for (const questionnaire::RoleScores& totals : observers) {
        std::vector<int> common;
        std::ranges::set_intersection(agreed, preferredRoles(totals, norms), std::back_inserter(common));
        agreed = std::move(common);
    }
    return agreed;
}

RoleComparison roleComparison(int role, const questionnaire::RoleScores& self,
                              const std::vector<questionnaire::RoleScores>& observers,
                              const questionnaire::RoleScores& rounded, const NormSet* selfNorms,
                              const NormSet* observerNorms) {
    const auto index = static_cast<std::size_t>(role - 1);
    RoleComparison comparison;
    comparison.role = role;
    comparison.self = self[index];
    // The projection compares only this role, but minmax returns whole score sets, so the role's
    // value still has to be picked out of each. An empty list would be undefined behaviour.
    const auto [lowest, highest] =
        std::ranges::minmax(observers, {}, [index](const auto& totals) { return totals[index]; });
    comparison.observersLowest = lowest[index];
    comparison.observersHighest = highest[index];
    // Converting before the division keeps the fraction: totals 10 and 5 give 7.5 here, while the
    // band below is read at the rounded 8.
    comparison.observersMean = static_cast<double>(sums(observers)[index]) / static_cast<double>(observers.size());
    if (selfNorms != nullptr) {
        comparison.selfBand = selfNorms->band(role, self[index]);
    }
    if (observerNorms != nullptr) {
        comparison.observersBand = observerNorms->band(role, rounded[index]);
    }
    return comparison;
}

} // namespace

questionnaire::RoleScores roundedMeans(const std::vector<questionnaire::RoleScores>& assessments) {
    const questionnaire::RoleScores summed = sums(assessments);
    const auto count = static_cast<int>(assessments.size());
    questionnaire::RoleScores means{};
    for (std::size_t i = 0; i < means.size(); ++i) {
        // This is the mean plus one half, floored in integers. A sum of 5 from two gives (10 + 2)
        // / 4 = 3, and a sum of 4 from three gives (8 + 3) / 6 = 1. Flooring by integer division
        // relies on sums that are not negative.
        means[i] = (2 * summed[i] + count) / (2 * count);
    }
    return means;
}

ObserverComparison compareWithObservers(const questionnaire::RoleScores& self,
                                        const std::vector<questionnaire::RoleScores>& observers,
                                        const NormSet* selfNorms, const NormSet* observerNorms) {
    ObserverComparison comparison;
    comparison.observerCount = static_cast<int>(observers.size());
    const questionnaire::RoleScores rounded = roundedMeans(observers);
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        comparison.roles[static_cast<std::size_t>(role - 1)] =
            roleComparison(role, self, observers, rounded, selfNorms, observerNorms);
    }
    const std::vector<int> bySelf = preferredRoles(self, selfNorms);
    const std::vector<int> byObservers = preferredByMean(observers, observerNorms);
    // A role preferred by both sides appears in neither list.
    comparison.preferredBySelfOnly = difference(bySelf, byObservers);
    comparison.preferredByObserversOnly = difference(byObservers, bySelf);
    comparison.agreedPreferred = preferredByEveryone(observers, observerNorms);
    return comparison;
}

} // namespace belbin::analysis
