// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the window's table keeps of each test, and how it is made from a test read: only what the columns show and
// sort by and what a team report takes, so that a hundred thousand tests fit in little memory; the texts of many
// rows alike (a station, a team, the preferred roles, a reason) are kept once. Plain values, so that the rows of a
// whole journal can be made off the window's thread.

#include "journal/JournalReader.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace conductor {

struct TestRow {
    QString id;
    QString station;
    QString code;
    questionnaire::Perspective kind = questionnaire::Perspective::Self;
    QString subjectCode; // the person an observer assessed; empty for a self test
    QString surname;
    QString team;
    QString preferredRoles;
    QDateTime startedAt;
    std::optional<int> durationSeconds;
    std::optional<questionnaire::RoleScores> totals;
    bool complete = false;
    QString problem; // why the test failed its verification; empty for a valid one
};

// Makes rows, each text that many rows show alike kept once among those it made. Belongs to one thread at a time.
class TestRowMaker {
public:
    TestRow make(journal::StoredTest test, const QString& team);

private:
    QString shared(const QString& text);

    QSet<QString> texts_;
};

// The test of a row as far as the row keeps it: without topics and without the texts the station wrote (the date,
// start and end as texts, the program's version, the end's moment).
journal::StoredTest testOf(const TestRow& row);

// Rows in the order a table sorted by start shows them soonest: oldest first, by id among tests started at once.
void sortByStart(std::vector<TestRow>& rows);

} // namespace conductor
