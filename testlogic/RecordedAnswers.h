// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether the answers and totals of a test read back from a journal are what the station's pages can give: each
// topic's points 0..10 summing to ten, none on a struck statement, a finished test with all seven topics, and
// totals that are the answers scored through the key. A journal changed by hand or by another program may hold
// anything else, and a total that contradicts its answers must never reach a report.

#include "content/Questionnaire.h"

#include <optional>
#include <string>
#include <vector>

namespace belbin {

// One answered topic as a journal keeps it.
struct RecordedTopic {
    int topic = 0;
    questionnaire::TopicPoints points{};
    questionnaire::StruckRows struck{};
};

// Why the answers and totals cannot be a station's, in Russian and naming no person; empty when they can be.
// topics are those answered, in order; totals are those stored, if any; complete is whether the test was finished.
std::string recordedAnswersProblem(const std::vector<RecordedTopic>& topics,
                                   const std::optional<questionnaire::RoleScores>& totals, bool complete);

} // namespace belbin
