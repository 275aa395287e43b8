#pragma once

// The tests of a journal as rows of the window's table. Display texts are made once when the tests are
// set, so that sorting and filtering ten thousand rows never formats anything; the sort role gives values
// (moments, seconds), not texts.

#include "JournalReader.h"

#include <QAbstractTableModel>
#include <QString>

#include <vector>

namespace conductor {

class TestTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Date, Start, Duration, Station, Code, Surname, Complete, PreferredRoles, ColumnCount };
    // The value a column sorts by.
    static constexpr int SortRole = Qt::UserRole;
    static constexpr int IdRole = Qt::UserRole + 1;

    explicit TestTableModel(QObject* parent = nullptr);

    // The tests without their topics; replaces the rows.
    void setTests(std::vector<journal::StoredTest> tests);
    const journal::StoredTest& test(int row) const { return rows_[static_cast<std::size_t>(row)].test; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        journal::StoredTest test;
        QString date;
        QString start;
        QString duration;
        QString preferredRoles;
    };
    std::vector<Row> rows_;
};

} // namespace conductor
