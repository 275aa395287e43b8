// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestTableModel.h"

#include "TestListTexts.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace conductor {

TestTableModel::TestTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void TestTableModel::setTests(std::vector<journal::StoredTest> tests, const QHash<QString, QString>& teams) {
    beginResetModel();
    rows_.clear();
    rows_.reserve(tests.size());
    const QLocale locale;
    for (journal::StoredTest& test : tests) {
        Row row;
        row.date = locale.toString(test.startedAt.date(), QLocale::ShortFormat);
        row.start = test.startedAt.time().toString(QStringLiteral("HH:mm:ss"));
        row.duration = QString::fromStdString(durationText(test.durationSeconds));
        if (test.totals) {
            row.preferredRoles = QString::fromStdString(preferredRolesInBrief(*test.totals));
        }
        row.team = teams.value(test.id);
        row.test = std::move(test);
        rows_.push_back(std::move(row));
    }
    endResetModel();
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
