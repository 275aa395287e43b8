// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QSortFilterProxyModel>
#include <QString>

#include <optional>

namespace conductor {

// The rows the conductor asked for: a text found in the code or the surname (any case), the test's date
// within a range (both ends included), complete, incomplete or all, of one team or of any. Sorted by TestTableModel's
// sort role.
class TestFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    enum class Completeness { All, Complete, Incomplete };

    explicit TestFilterModel(QObject* parent = nullptr);

    void setText(const QString& text);
    void setDateRange(std::optional<QDate> from, std::optional<QDate> to);
    void setCompleteness(Completeness completeness);
    // Only the tests given this team name; none, all tests.
    void setTeam(std::optional<QString> team);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QString text_;
    std::optional<QDate> from_;
    std::optional<QDate> to_;
    Completeness completeness_ = Completeness::All;
    std::optional<QString> team_;
};

} // namespace conductor
