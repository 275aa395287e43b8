// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/TestRows.h"

#include "conductor/window/TestListTexts.h"

#include <algorithm>

namespace conductor {

// Converts a journal test into a table row and back, and puts rows in order of their start. The
// maker moves texts particular to one test out of it and passes the repeated ones through
// shared(), whose set lives as long as the maker. testOf fills a test from the fields the row
// kept, so the result can be changed and made into a row again.
TestRow TestRowMaker::make(journal::StoredTest test, const QString& team) {
    TestRow row;
    row.id = std::move(test.id);
    row.station = shared(test.station);
    row.code = std::move(test.code);
    row.kind = test.kind;
    row.subjectCode = std::move(test.subjectCode);
    row.surname = std::move(test.surname);
    row.team = shared(team);
    if (test.totals) {
        row.preferredRoles = shared(QString::fromStdString(preferredRolesInBrief(*test.totals)));
    }
    row.startedAt = std::move(test.startedAt);
    row.durationSeconds = test.durationSeconds;
    row.totals = test.totals;
    row.complete = test.complete;
    row.problem = shared(test.problem);
    return row;
}

journal::StoredTest testOf(const TestRow& row) {
    journal::StoredTest test;
    test.id = row.id;
    test.station = row.station;
    test.startedAt = row.startedAt;
    test.durationSeconds = row.durationSeconds;
    test.complete = row.complete;
    test.code = row.code;
    test.kind = row.kind;
    test.subjectCode = row.subjectCode;
    test.surname = row.surname;
    test.totals = row.totals;
    test.problem = row.problem;
    return test;
}

QString TestRowMaker::shared(const QString& text) {
    if (text.isEmpty()) {
        return {};
    }
    const auto found = texts_.constFind(text);
    // QString shares its characters between copies, so handing out the set's copy lets equal texts
    // of many rows use one buffer.
    return found != texts_.cend() ? *found : *texts_.insert(text);
}

void sortByStart(std::vector<TestRow>& rows) {
    std::sort(rows.begin(), rows.end(), [](const TestRow& left, const TestRow& right) {
        // The id decides between equal starts, because std::sort promises no order for elements
        // that compare equal.
        return left.startedAt != right.startedAt ? left.startedAt < right.startedAt : left.id < right.id;
    });
}

} // namespace conductor
