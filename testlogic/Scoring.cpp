// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/Scoring.h"

#include "content/Questionnaire.h"

namespace belbin {

// Turns answers into role totals and times into a duration. For each role the key names the
// statement, counted from 1, whose points it receives in a topic. scoreTopic only adds, so
// answeredTotals starts from zeroed scores.
void scoreTopic(questionnaire::RoleScores& scores, int topic, const questionnaire::TopicPoints& values) {
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        const int position = questionnaire::keyPosition(role, topic);
        scores[static_cast<std::size_t>(role - 1)] += values[static_cast<std::size_t>(position - 1)];
    }
}

questionnaire::RoleScores answeredTotals(const std::vector<AnsweredTopic>& topics) {
    questionnaire::RoleScores totals{};
    for (const AnsweredTopic& answered : topics) {
        scoreTopic(totals, answered.topic, answered.points);
    }
    return totals;
}

double durationMinutes(TimeOfDay start, TimeOfDay end) {
    constexpr int SecondsPerDay = 24 * 60 * 60;
    const auto secondsOf = [](TimeOfDay t) { return (t.hour * 60 + t.minute) * 60 + t.second; };
    int seconds = secondsOf(end) - secondsOf(start);
    // 23:50:00 to 00:10:30 gives 630 - 85800 = -85170 seconds; a day added makes 1230, or 20.5
    // minutes. Equal times give 0.
    if (seconds < 0) {
        seconds += SecondsPerDay;
    }
    return seconds / 60.0;
}

} // namespace belbin
