// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/core/ObserverAssessments.h"

namespace conductor {

// Picks from the given tests the totals of the observers' assessments of one person, matching
// subjectCode exactly; with no match the result is empty, and a complete test without totals is
// passed over.
std::vector<questionnaire::RoleScores> observersTotalsOf(const std::vector<journal::StoredTest>& tests,
                                                         const QString& code) {
    std::vector<questionnaire::RoleScores> totals;
    for (const journal::StoredTest& test : tests) {
        if (test.kind == questionnaire::Perspective::Observer && test.subjectCode == code && test.verified() &&
            test.complete && test.totals) {
            totals.push_back(*test.totals);
        }
    }
    return totals;
}

} // namespace conductor
