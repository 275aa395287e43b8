// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/Questionnaire.h"

#include <cstdint>
#include <vector>

namespace belbin {

struct TimeOfDay {
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t millisecond = 0;
};

struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
};

// Adds the points of topic 1..7 to the role totals through the scoring key.
void scoreTopic(questionnaire::RoleScores& scores, int topic, const questionnaire::TopicPoints& values);

// The points of one answered topic (1..7), as a journal keeps them.
struct AnsweredTopic {
    int topic = 0;
    questionnaire::TopicPoints points{};
};

// The totals the answered topics give, each scored through the key: for a finished test its result, for one
// broken off what it had reached.
questionnaire::RoleScores answeredTotals(const std::vector<AnsweredTopic>& topics);

// Minutes from start to end, seconds as a fraction, milliseconds ignored. An end earlier than the start
// is taken to be on the next day, so a test that runs past midnight never gets a negative duration.
double durationMinutes(TimeOfDay start, TimeOfDay end);

} // namespace belbin
