// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/TestSelection.h"

#include "conductor/window/TestTableModel.h"

#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>
#include <tuple>

namespace conductor {

// Answers what is selected, current and shown by asking the view and the model anew at each call.
// The view numbers its rows after filtering and sorting, the model in its own order, so a row
// number of one means nothing in the other. The id read through IdRole is the bridge:
// selectedTests and selectedTeams take the ids from the view and find their rows in the model with
// rowOf.
QStringList TestSelection::selectedIds() const {
    QStringList ids;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        ids.append(index.data(TestTableModel::IdRole).toString());
    }
    return ids;
}

std::vector<journal::StoredTest> TestSelection::selectedTests() const {
    std::vector<journal::StoredTest> tests;
    for (const QString& id : selectedIds()) {
        // A negative row means that the model has no such id; the test is left out.
        if (const int row = tests_->rowOf(id); row >= 0) {
            tests.push_back(tests_->test(row));
        }
    }
    std::sort(tests.begin(), tests.end(), [](const journal::StoredTest& a, const journal::StoredTest& b) {
        return std::tie(a.startedAt, a.id) < std::tie(b.startedAt, b.id);
    });
    return tests;
}

QSet<QString> TestSelection::selectedTeams() const {
    QSet<QString> teams;
    for (const QString& id : selectedIds()) {
        if (const int row = tests_->rowOf(id); row >= 0) {
            teams.insert(tests_->team(row));
        }
    }
    return teams;
}

QString TestSelection::currentId() const {
    const QModelIndex current = table_->currentIndex();
    return current.isValid() ? current.data(TestTableModel::IdRole).toString() : QString();
}

QStringList TestSelection::shownIds() const {
    QStringList ids;
    const QAbstractItemModel* shown = table_->model();
    for (int row = 0; row < shown->rowCount(); ++row) {
        // The id is the same whichever column is asked, so column 0 will do.
        ids.append(shown->index(row, 0).data(TestTableModel::IdRole).toString());
    }
    return ids;
}

bool TestSelection::showsEveryTest() const {
    // The filter can only leave rows out, so equal counts mean that nothing is hidden.
    return table_->model()->rowCount() == tests_->rowCount();
}

QStringList TestSelection::teamNames() const {
    return tests_->teamNames();
}

std::vector<journal::StoredTest> TestSelection::assessmentsOf(const QString& code) const {
    return tests_->assessmentsOf(code);
}

} // namespace conductor
