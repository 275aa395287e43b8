// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What colleagues saw in a person: the observers' assessments of his code among the journal's tests. Only an
// assessment that is complete and passed its verification counts, as only such a self test does.

#include "conductor/core/JournalNorms.h"
#include "content/Questionnaire.h"
#include "journal/JournalReader.h"

#include <QString>

#include <vector>

namespace conductor {

// The totals of each counted observer's assessment of the person with this code, in the order of tests.
std::vector<questionnaire::RoleScores> observersTotalsOf(const std::vector<journal::StoredTest>& tests,
                                                         const QString& code);

// The assessments of one person and the norm set the observers' side is read against (none: by highest totals).
struct ObserverViews {
    std::vector<questionnaire::RoleScores> totals;
    const NamedNorms* norms = nullptr;
};

} // namespace conductor
