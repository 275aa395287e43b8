// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tests the conductor chose in the window's table, and those it shows: what the window's actions act on.

#include "journal/JournalReader.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class QTableView;

namespace conductor {

class TestTableModel;

class TestSelection {
public:
    // table shows tests through a filter over it.
    TestSelection(const QTableView& table, const TestTableModel& tests) : table_(&table), tests_(&tests) {}

    QStringList selectedIds() const;
    // In the journal's order, oldest first, as a team's members are listed.
    std::vector<journal::StoredTest> selectedTests() const;
    // The names of the teams of the selected tests, each once; a test of no team gives the empty name.
    QSet<QString> selectedTeams() const;
    // The test of the current row; empty when none is.
    QString currentId() const;
    // Every test the table shows, in its order.
    QStringList shownIds() const;
    // Whether the table shows every test of the journal, no filter leaving one out.
    bool showsEveryTest() const;
    // The team names given in the journal, each once, in the order of the locale.
    QStringList teamNames() const;
    // The observers' assessments of the person with this code, oldest first.
    std::vector<journal::StoredTest> assessmentsOf(const QString& code) const;

private:
    const QTableView* table_;
    const TestTableModel* tests_;
};

} // namespace conductor
