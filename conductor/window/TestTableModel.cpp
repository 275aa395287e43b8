// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/TestTableModel.h"

#include "conductor/window/TestListTexts.h"
#include "conductor/window/VerificationMarks.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <functional>

namespace conductor {

// Holds the tests as table rows, with two lookups beside them: from a test's id to its row, and
// from a person's code to the number of valid observers' assessments. setRows replaces the rows
// and rebuilds both lookups; applyChanges then works in place, removing first, replacing rows
// whose id is known and appending the rest. Each row that enters or leaves passes through
// countAssessment, and the views learn of it through the model's signals. data() serves the cells,
// the sort values and the id from the same rows.
TestTableModel::TestTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void TestTableModel::setRows(std::vector<Row> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    // Both lookups are rebuilt before endResetModel, since views read the model again as soon as
    // the reset ends.
    indexRows();
    assessmentsByCode_.clear();
    for (const Row& row : rows_) {
        countAssessment(row, 1);
    }
    endResetModel();
}

// Adds by to the assessed person's count: 1 when a row enters, -1 when it leaves. The result says
// whether the row counts at all, so that callers know whether the ObserverCount column needs a
// refresh; self tests and tests with a problem do not count.
bool TestTableModel::countAssessment(const Row& row, int by) {
    if (row.kind != questionnaire::Perspective::Observer || !row.problem.isEmpty()) {
        return false;
    }
    int& count = assessmentsByCode_[row.subjectCode];
    count += by;
    if (count <= 0) {
        // A code without assessments keeps no entry, and observerCountOf reads a missing one as 0.
        // The reference count must not be used after this removal.
        assessmentsByCode_.remove(row.subjectCode);
    }
    return true;
}

// Which self tests' counts changed is a look over every row: their column is told changed instead.
void TestTableModel::showCountsChanged() {
    if (!rows_.empty()) {
        Q_EMIT dataChanged(index(0, ObserverCount), index(static_cast<int>(rows_.size()) - 1, ObserverCount));
    }
}

std::vector<journal::StoredTest> TestTableModel::assessmentsOf(const QString& code) const {
    std::vector<journal::StoredTest> assessments;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        // Assessments with a problem are taken too, unlike in the counts, so the list can be
        // longer than the number shown in the ObserverCount column.
        if (rows_[row].kind == questionnaire::Perspective::Observer && rows_[row].subjectCode == code) {
            assessments.push_back(test(static_cast<int>(row)));
        }
    }
    std::sort(assessments.begin(), assessments.end(), [](const journal::StoredTest& a, const journal::StoredTest& b) {
        return a.startedAt != b.startedAt ? a.startedAt < b.startedAt : a.id < b.id;
    });
    return assessments;
}

// The row must exist: callers pass a number from rowOf only after checking that it is not
// negative.
journal::StoredTest TestTableModel::test(int row) const {
    return testOf(rows_[static_cast<std::size_t>(row)]);
}

void TestTableModel::applyChanges(journal::TestChanges changes) {
    // Removal goes first because it renumbers the rows and rebuilds rowById_, on which the rowOf
    // calls below rely.
    bool countsChanged = removeTests(changes.removed);
    std::vector<Row> added;
    for (journal::StoredTest& test : changes.tests) {
        // The id is needed here and in rowOf before make() moves it out of the test. A test
        // without an entry in teams gets an empty team.
        const QString team = changes.teams.value(test.id);
        const int row = rowOf(test.id);
        if (row < 0) {
            added.push_back(rowMaker_.make(std::move(test), team));
            // countAssessment stands to the left of ||, so it runs even when countsChanged is
            // already true; the other way round the count would be skipped.
            countsChanged = countAssessment(added.back(), 1) || countsChanged;
            continue;
        }
        Row& kept = rows_[static_cast<std::size_t>(row)];
        // The old row leaves the count before it is overwritten, as the new one may name another
        // person or have a problem. If an assessment of A becomes one of B, A loses one and B
        // gains one.
        countsChanged = countAssessment(kept, -1) || countsChanged;
        kept = rowMaker_.make(std::move(test), team);
        countsChanged = countAssessment(kept, 1) || countsChanged;
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
    if (!added.empty()) {
        const int first = static_cast<int>(rows_.size());
        // New rows go in as one block at the end: with 10 rows kept and 3 added, the views are
        // told of rows 10 to 12.
        beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
        for (Row& row : added) {
            // The size before push_back is the number the row is about to get.
            rowById_.insert(row.id, static_cast<int>(rows_.size()));
            rows_.push_back(std::move(row));
        }
        endInsertRows();
    }
    // A changed assessment alters the figure shown in self tests' rows elsewhere, which the
    // signals above do not cover. This comes last, when the new rows are in place.
    if (countsChanged) {
        showCountsChanged();
    }
}

bool TestTableModel::removeTests(const QStringList& ids) {
    std::vector<int> rows;
    bool countsChanged = false;
    for (const QString& id : ids) {
        if (const int row = rowOf(id); row >= 0) {
            rows.push_back(row);
            // Counted off while the row is still there to be read.
            countsChanged = countAssessment(rows_[static_cast<std::size_t>(row)], -1) || countsChanged;
        }
    }
    if (rows.empty()) {
        return false;
    }
    // From the last row up, one run of neighbouring rows at a time: the rows above keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    // With rows 7, 6, 5 and 2, the first run ends before 2, so 5 to 7 are removed together and
    // then 2 alone.
    for (std::size_t run = 0; run < rows.size();) {
        std::size_t end = run + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] - 1) {
            ++end;
        }
        const int last = rows[run];
        const int first = rows[end - 1];
        beginRemoveRows({}, first, last);
        rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
        endRemoveRows();
        run = end;
    }
    // The rows below each removed one have moved up, so their numbers are taken afresh.
    indexRows();
    return countsChanged;
}

void TestTableModel::indexRows() {
    rowById_.clear();
    rowById_.reserve(static_cast<qsizetype>(rows_.size()));
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        rowById_.insert(rows_[row].id, static_cast<int>(row));
    }
}

QStringList TestTableModel::teamNames() const {
    QStringList names;
    for (const Row& row : rows_) {
        if (!row.team.isEmpty() && !names.contains(row.team)) {
            names.append(row.team);
        }
    }
    const QCollator collator;
    // The collator is itself the comparison, ordering two names by the locale's rules.
    std::sort(names.begin(), names.end(), collator);
    return names;
}

int TestTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TestTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// No value for an observer's test, which shows an empty cell; a self test nobody has assessed
// gives 0.
std::optional<int> TestTableModel::observerCountOf(const Row& row) const {
    if (row.kind != questionnaire::Perspective::Self) {
        return std::nullopt;
    }
    return assessmentsByCode_.value(row.code, 0);
}

QVariant TestTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == IdRole) {
        return row.id;
    }
    if (role == SortRole) {
        switch (index.column()) {
        case Date:
            return row.startedAt;
        case Start:
            // Only the time of day, so this column sorts 09:00 of a later date before 10:00 of an
            // earlier one.
            return row.startedAt.time();
        case Duration:
            // Tests without a duration sort below those of 0 seconds.
            return row.durationSeconds.value_or(-1);
        case Complete:
            return row.complete;
        case ObserverCount:
            return observerCountOf(row).value_or(-1);
        default:
            break;
        }
        // The remaining columns sort by the text they show, so the request goes on as one for
        // display.
        role = Qt::DisplayRole;
    }
    // A mark for the row's problem goes before the column's own answer; an invalid one lets the
    // request go on.
    if (const QVariant mark = verificationMark(row.problem, role); mark.isValid()) {
        return mark;
    }
    if (role == Qt::TextAlignmentRole && (index.column() == Duration || index.column() == ObserverCount)) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
    case Date:
        return QLocale().toString(row.startedAt.date(), QLocale::ShortFormat);
    case Start:
        return row.startedAt.time().toString(QStringLiteral("HH:mm:ss"));
    case Duration:
        return QString::fromStdString(durationText(row.durationSeconds));
    case Station:
        return row.station;
    case Code:
        return row.code;
    case Kind:
        return row.kind == questionnaire::Perspective::Observer ? QStringLiteral("наблюдатель")
                                                                : QStringLiteral("самооценка");
    case AssessedCode:
        return row.subjectCode;
    case Surname:
        return row.surname;
    case Team:
        return row.team;
    case Complete:
        return row.complete ? QStringLiteral("да") : QStringLiteral("нет");
    case ObserverCount:
        if (const std::optional<int> count = observerCountOf(row)) {
            return QString::number(*count);
        }
        return {};
    case PreferredRoles:
        return row.preferredRoles;
    default:
        return {};
    }
}

QVariant TestTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    static const QStringList titles = {
        QStringLiteral("Дата"),        QStringLiteral("Начало"),      QStringLiteral("Длительность"),
        QStringLiteral("Станция"),     QStringLiteral("Код"),         QStringLiteral("Вид"),
        QStringLiteral("Оцениваемый"), QStringLiteral("Фамилия"),     QStringLiteral("Команда"),
        QStringLiteral("Завершен"),    QStringLiteral("Наблюдатели"), QStringLiteral("Предпочитаемые роли"),
    };
    // Titles are found by position, so the list must keep the order of the columns used in data().
    // A section outside it gives an empty text.
    return titles.value(section);
}

} // namespace conductor
