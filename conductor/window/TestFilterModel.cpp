// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/TestFilterModel.h"

#include "conductor/window/TestTableModel.h"

namespace conductor {

// Decides which rows of a TestTableModel are shown and in what order. Each setter stores its
// criterion and invalidates the row filter, after which filterAcceptsRow judges the source rows
// again; a row passes only when it meets the team, completeness, date and text criteria together.
// Both overrides cast the source model to TestTableModel, so no other kind of model may be set as
// the source.
TestFilterModel::TestFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(TestTableModel::SortRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setSortLocaleAware(true);
    setDynamicSortFilter(true);
}

void TestFilterModel::setText(const QString& text) {
    if (text_ == text) {
        return;
    }
    text_ = text;
    invalidateRowsFilter();
}

void TestFilterModel::setDateRange(std::optional<QDate> from, std::optional<QDate> to) {
    from_ = from;
    to_ = to;
    invalidateRowsFilter();
}

void TestFilterModel::setCompleteness(Completeness completeness) {
    completeness_ = completeness;
    invalidateRowsFilter();
}

void TestFilterModel::setTeam(std::optional<QString> team) {
    team_ = std::move(team);
    invalidateRowsFilter();
}

bool TestFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    const TestTableModel::Row& test = static_cast<const TestTableModel*>(sourceModel())->row(sourceRow);
    // An empty name in team_ keeps the tests of no team; only an unset team_ lets every team
    // through.
    if (team_ && test.team != *team_) {
        return false;
    }
    if (completeness_ != Completeness::All && test.complete != (completeness_ == Completeness::Complete)) {
        return false;
    }
    if (from_ || to_) {
        // The time of day is dropped, so a test started at 23:59 on the last day still passes.
        const QDate date = test.startedAt.date();
        if ((from_ && date < *from_) || (to_ && date > *to_)) {
            return false;
        }
    }
    return text_.isEmpty() || test.code.contains(text_, Qt::CaseInsensitive) ||
           test.surname.contains(text_, Qt::CaseInsensitive);
}

bool TestFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // The window's order, sorted again at every opening and every change of the filter: the moments are
    // compared as they are, not through a copy of each into a QVariant at every comparison.
    if (left.column() == TestTableModel::Date) {
        const auto* tests = static_cast<const TestTableModel*>(sourceModel());
        return tests->row(left.row()).startedAt < tests->row(right.row()).startedAt;
    }
    // The other columns are compared by the values data() gives for the sort role.
    return QSortFilterProxyModel::lessThan(left, right);
}

} // namespace conductor
