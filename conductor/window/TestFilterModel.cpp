// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/TestFilterModel.h"

#include "conductor/window/TestTableModel.h"

namespace conductor {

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
    const auto* tests = static_cast<const TestTableModel*>(sourceModel());
    const journal::StoredTest& test = tests->test(sourceRow);
    if (team_ && tests->team(sourceRow) != *team_) {
        return false;
    }
    if (completeness_ != Completeness::All && test.complete != (completeness_ == Completeness::Complete)) {
        return false;
    }
    const QDate date = test.startedAt.date();
    if ((from_ && date < *from_) || (to_ && date > *to_)) {
        return false;
    }
    return text_.isEmpty() || test.code.contains(text_, Qt::CaseInsensitive) ||
           test.surname.contains(text_, Qt::CaseInsensitive);
}

} // namespace conductor
