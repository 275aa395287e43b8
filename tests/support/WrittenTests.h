// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Tests written into a journal through the station's writer as a station writes them: begun, their topics
// answered, and finished or left. Every test of the journal, of VELTJournal and of its window that needs tests in
// a journal writes them here, on either engine (the location says which).

#include "journal/StationJournal.h"
#include "tests/support/JournalFixtures.h"

#include <functional>
#include <string>
#include <vector>

namespace journal::testing {

// The station that writes them, unless a test says otherwise.
inline StationInfo station() {
    return {QStringLiteral("station-7"), QStringLiteral("2.01")};
}

// One test as written. Named fields read as what they are: {.code = "К-1", .surname = "Иванова", .topics = 3}.
struct WrittenTest {
    std::string code;
    std::string surname;
    belbin::Date date{2024, 3, 5};
    // How many topics were answered, from the first; a complete test answers all seven.
    int topics = 7;
    // Whether the result was written after the last topic; a test left before its end has none.
    bool finish = true;
    int durationSeconds = 16 * 60 + 38;
    questionnaire::RoleScores totals = finished().totals;
    belbin::TimeOfDay start{9, 15, 2, 0};
    belbin::TimeOfDay end{9, 31, 40, 0};
    // The points and the struck statements of each topic; without it, those that score the totals
    // (answersScoring), so that the test passes the reader's checks.
    std::function<belbin::TopicAnswered(int topic)> answers = {};
    // Given, the test is an observer's assessment of the person with this code, and code is the observer's (empty
    // for one who stays anonymous).
    std::string assessedCode{};
};

// The test's date as the station shows it, its start and end as the clock gives them.
belbin::TestBegun beginning(const WrittenTest& test);
belbin::TestFinished ending(const WrittenTest& test);

// A test begun by hand, for the cases that write its steps one by one.
inline belbin::TestBegun begun(const std::string& code, const std::string& surname, belbin::Date date = {2024, 3, 5},
                               belbin::TimeOfDay start = {9, 15, 2, 0}) {
    return beginning({.code = code, .surname = surname, .date = date, .start = start});
}

// Totals that differ from one test of a group to the next (i = 1, 2, …), each summing to 70.
questionnaire::RoleScores spreadTotals(int i);
// Self tests of Н-1 … Н-count, each the only test of its code, in March 2026, of spread totals: a group for norms.
std::vector<WrittenTest> spreadGroup(int count);

// Into a writer the caller keeps open, without waiting for the disk.
void writeWholeTest(StationJournal& writer, const WrittenTest& test);

// Whether writeTests approves the station that wrote them, as the conductor does for a station of the journal, so
// that they are valid; a test of what a station not approved writes leaves it waiting.
enum class Approval { Approved, Pending };

// Through a writer of its own, waiting for the disk, then approving the station (with the fixtures' passphrase)
// once its steps are all in the journal; returns the first failure, empty when there was none.
QString writeTests(const QString& location, const std::vector<WrittenTest>& tests,
                   const StationInfo& writing = station(), const OutboxSettings& outbox = {},
                   Approval approval = Approval::Approved);

// Approves every station that asked to write to the journal, as the conductor does with the fixtures' passphrase.
void approveStations(const QString& location);

} // namespace journal::testing
