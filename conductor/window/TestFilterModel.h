#pragma once

#include <QDate>
#include <QSortFilterProxyModel>
#include <QString>

#include <optional>

namespace conductor {

// The rows the conductor asked for: a text found in the code or the surname (any case), the test's date
// within a range (both ends included), complete, incomplete or all. Sorted by TestTableModel's sort role.
class TestFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    enum class Completeness { All, Complete, Incomplete };

    explicit TestFilterModel(QObject* parent = nullptr);

    void setText(const QString& text);
    void setDateRange(std::optional<QDate> from, std::optional<QDate> to);
    void setCompleteness(Completeness completeness);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString text_;
    std::optional<QDate> from_;
    std::optional<QDate> to_;
    Completeness completeness_ = Completeness::All;
};

} // namespace conductor
