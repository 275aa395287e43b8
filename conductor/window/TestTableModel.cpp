// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/TestTableModel.h"

#include "conductor/window/TestListTexts.h"
#include "conductor/window/VerificationMarks.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <functional>

namespace conductor {

TestTableModel::TestTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void TestTableModel::setTests(std::vector<journal::StoredTest> tests, const QHash<QString, QString>& teams) {
    beginResetModel();
    rows_.clear();
    rows_.reserve(tests.size());
    for (journal::StoredTest& test : tests) {
        const QString team = teams.value(test.id);
        rows_.push_back(makeRow(std::move(test), team));
    }
    indexRows();
    endResetModel();
}

TestTableModel::Row TestTableModel::makeRow(journal::StoredTest test, const QString& team) {
    Row row;
    row.date = QLocale().toString(test.startedAt.date(), QLocale::ShortFormat);
    row.start = test.startedAt.time().toString(QStringLiteral("HH:mm:ss"));
    row.duration = QString::fromStdString(durationText(test.durationSeconds));
    if (test.totals) {
        row.preferredRoles = QString::fromStdString(preferredRolesInBrief(*test.totals));
    }
    row.team = team;
    row.test = std::move(test);
    return row;
}

void TestTableModel::applyChanges(journal::TestChanges changes) {
    removeTests(changes.removed);
    std::vector<Row> added;
    for (journal::StoredTest& test : changes.tests) {
        const QString team = changes.teams.value(test.id);
        const int row = rowOf(test.id);
        if (row < 0) {
            added.push_back(makeRow(std::move(test), team));
            continue;
        }
        rows_[static_cast<std::size_t>(row)] = makeRow(std::move(test), team);
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
    if (added.empty()) {
        return;
    }
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
    for (Row& row : added) {
        rowById_.insert(row.test.id, static_cast<int>(rows_.size()));
        rows_.push_back(std::move(row));
    }
    endInsertRows();
}

void TestTableModel::removeTests(const QStringList& ids) {
    std::vector<int> rows;
    for (const QString& id : ids) {
        if (const int row = rowOf(id); row >= 0) {
            rows.push_back(row);
        }
    }
    if (rows.empty()) {
        return;
    }
    // From the last row up, one run of neighbouring rows at a time: the rows above keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<>());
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
    indexRows();
}

void TestTableModel::indexRows() {
    rowById_.clear();
    rowById_.reserve(static_cast<qsizetype>(rows_.size()));
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        rowById_.insert(rows_[row].test.id, static_cast<int>(row));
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
    std::sort(names.begin(), names.end(), collator);
    return names;
}

int TestTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TestTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TestTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == IdRole) {
        return row.test.id;
    }
    if (role == SortRole) {
        switch (index.column()) {
        case Date:
            return row.test.startedAt;
        case Start:
            return row.test.startedAt.time();
        case Duration:
            return row.test.durationSeconds.value_or(-1);
        case Complete:
            return row.test.complete;
        default:
            break;
        }
        role = Qt::DisplayRole;
    }
    if (const QVariant mark = verificationMark(row.test.problem, role); mark.isValid()) {
        return mark;
    }
    if (role == Qt::TextAlignmentRole && index.column() == Duration) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
    case Date:
        return row.date;
    case Start:
        return row.start;
    case Duration:
        return row.duration;
    case Station:
        return row.test.station;
    case Code:
        return row.test.code;
    case Surname:
        return row.test.surname;
    case Team:
        return row.team;
    case Complete:
        return row.test.complete ? QStringLiteral("да") : QStringLiteral("нет");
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
        QStringLiteral("Дата"),    QStringLiteral("Начало"),   QStringLiteral("Длительность"),
        QStringLiteral("Станция"), QStringLiteral("Код"),      QStringLiteral("Фамилия"),
        QStringLiteral("Команда"), QStringLiteral("Завершен"), QStringLiteral("Предпочитаемые роли"),
    };
    return titles.value(section);
}

} // namespace conductor
