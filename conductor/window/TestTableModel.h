// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tests of a journal as rows of the window's table. Display texts are made once when the tests are
// set, so that sorting and filtering ten thousand rows never formats anything; the sort role gives values
// (moments, seconds), not texts.

#include "journal/JournalReader.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

#include <vector>

namespace conductor {

class TestTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Date, Start, Duration, Station, Code, Surname, Team, Complete, PreferredRoles, ColumnCount };
    // The value a column sorts by.
    static constexpr int SortRole = Qt::UserRole;
    static constexpr int IdRole = Qt::UserRole + 1;

    explicit TestTableModel(QObject* parent = nullptr);

    // The tests without their topics, and the team names of those that have one (by id); replaces the rows.
    void setTests(std::vector<journal::StoredTest> tests, const QHash<QString, QString>& teams = {});
    // Takes in what changed: rows gone are removed, changed ones replaced, new ones added, the others left
    // as they are, so that a view keeps its selection and its place. A change already taken in is passed over.
    void applyChanges(journal::TestChanges changes);
    // The row of the test with this id; -1 when it has none.
    int rowOf(const QString& id) const { return rowById_.value(id, -1); }
    const journal::StoredTest& test(int row) const { return rows_[static_cast<std::size_t>(row)].test; }
    const QString& team(int row) const { return rows_[static_cast<std::size_t>(row)].team; }
    // The team names given, each once, in the order of the locale.
    QStringList teamNames() const;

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
        QString team;
    };
    static Row makeRow(journal::StoredTest test, const QString& team);
    void removeTests(const QStringList& ids);
    void indexRows();

    std::vector<Row> rows_;
    QHash<QString, int> rowById_;
};

} // namespace conductor
