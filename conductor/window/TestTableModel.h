// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tests of a journal as rows of the window's table (TestRows.h says what a row keeps). The date, start and
// duration are written out only for the rows painted: sorting sorts by values (moments, seconds), and filtering
// reads the values. Observers' assessments are rows too, marked by their kind, with the code of the person
// assessed; a self test's row counts the verified assessments of its code, kept by code as rows come and go.

#include "conductor/window/TestRows.h"
#include "journal/JournalReader.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace conductor {

class TestTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Date,
        Start,
        Duration,
        Station,
        Code,
        Kind,
        AssessedCode,
        Surname,
        Team,
        Complete,
        ObserverCount,
        PreferredRoles,
        ColumnCount
    };
    // The value a column sorts by.
    static constexpr int SortRole = Qt::UserRole;
    static constexpr int IdRole = Qt::UserRole + 1;

    using Row = TestRow;

    explicit TestTableModel(QObject* parent = nullptr);

    // The rows of every test of a journal, in place of those there were.
    void setRows(std::vector<Row> rows);
    // Takes in what changed: rows gone are removed, changed ones replaced, new ones added, the others left
    // as they are, so that a view keeps its selection and its place. A change already taken in is passed over.
    void applyChanges(journal::TestChanges changes);
    // The row of the test with this id; -1 when it has none.
    int rowOf(const QString& id) const { return rowById_.value(id, -1); }
    const Row& row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    // The test of a row as far as the row keeps it (testOf).
    journal::StoredTest test(int row) const;
    const QString& team(int row) const { return rows_[static_cast<std::size_t>(row)].team; }
    // The team names given, each once, in the order of the locale.
    QStringList teamNames() const;
    // The observers' assessments of the person with this code, as test(row) gives them, oldest first.
    std::vector<journal::StoredTest> assessmentsOf(const QString& code) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // True when an assessment counted is among the tests removed.
    bool removeTests(const QStringList& ids);
    void indexRows();
    // Counts a row's assessment (by -1 when it goes), if it is a verified one; true when it is counted.
    bool countAssessment(const Row& row, int by);
    void showCountsChanged();
    // How many verified assessments a self test's code has; none for an assessment's row.
    std::optional<int> observerCountOf(const Row& row) const;

    std::vector<Row> rows_;
    QHash<QString, int> rowById_;
    // The verified observers' assessments of each assessed code.
    QHash<QString, int> assessmentsByCode_;
    TestRowMaker rowMaker_;
};

} // namespace conductor
