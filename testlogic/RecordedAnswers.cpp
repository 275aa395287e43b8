// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/RecordedAnswers.h"

#include "testlogic/EntryValue.h"
#include "testlogic/Scoring.h"

#include <algorithm>
#include <numeric>

namespace belbin {

namespace {

// Checks a stored test in stages and returns the first objection found. Ranges and topic order
// come first, because the later stages rely on them: the sum of a topic's points cannot overflow,
// and scoring looks up the key by a valid topic number. Each topic is then checked by itself, next
// whether a finished test is whole, and last the stored totals against freshly scored ones. The
// range check allows a role at most the full points of one statement in each topic.
constexpr int HighestTotal = MaxPoints * questionnaire::TopicCount;

template <typename Values> bool within(const Values& values, int highest) {
    return std::all_of(values.begin(), values.end(), [highest](int value) { return value >= 0 && value <= highest; });
}

// Topics 1..7, each once, in order, with points a page can give: only then can they be scored at all.
bool withinStation(const std::vector<RecordedTopic>& topics, const std::optional<questionnaire::RoleScores>& totals) {
    // Starting at 0 makes the one comparison reject numbers below 1, repeats and wrong order: 1,
    // 3, 5 passes, 1, 3, 3 does not. Gaps are left to the completeness check.
    int previous = 0;
    for (const RecordedTopic& topic : topics) {
        if (topic.topic <= previous || topic.topic > questionnaire::TopicCount || !within(topic.points, MaxPoints)) {
            return false;
        }
        previous = topic.topic;
    }
    return !totals || within(*totals, HighestTotal);
}

bool struckWithPoints(const RecordedTopic& topic) {
    for (std::size_t i = 0; i < topic.points.size(); ++i) {
        if (topic.struck[i] && topic.points[i] != 0) {
            return true;
        }
    }
    return false;
}

std::string topicProblem(const RecordedTopic& topic) {
    const std::string number = std::to_string(topic.topic);
    if (struckWithPoints(topic)) {
        return "в теме " + number + " баллы у вычеркнутого утверждения";
    }
    // Every answered topic must be fully distributed, also in a test that was broken off.
    if (std::accumulate(topic.points.begin(), topic.points.end(), 0) != MaxPoints) {
        return "в теме " + number + " распределено не 10 баллов";
    }
    return {};
}

questionnaire::RoleScores scored(const std::vector<RecordedTopic>& topics) {
    std::vector<AnsweredTopic> answered;
    answered.reserve(topics.size());
    for (const RecordedTopic& topic : topics) {
        answered.push_back({topic.topic, topic.points});
    }
    return answeredTotals(answered);
}

} // namespace

std::string recordedAnswersProblem(const std::vector<RecordedTopic>& topics,
                                   const std::optional<questionnaire::RoleScores>& totals, bool complete) {
    if (!withinStation(topics, totals)) {
        return "в записи значения, каких станция не записывает";
    }
    for (const RecordedTopic& topic : topics) {
        if (std::string problem = topicProblem(topic); !problem.empty()) {
            return problem;
        }
    }
    // The numbers are already known to rise strictly within 1..7, so a count of seven means that
    // no topic is absent.
    if (complete && topics.size() != static_cast<std::size_t>(questionnaire::TopicCount)) {
        return "тест завершен, но в записи не все семь тем";
    }
    if (complete && !totals) {
        return "тест завершен, но итоги не записаны";
    }
    // Totals stored with an unfinished test are compared too; they must match the topics answered
    // so far.
    if (totals && *totals != scored(topics)) {
        return "итоги не совпадают с ответами";
    }
    return {};
}

} // namespace belbin
