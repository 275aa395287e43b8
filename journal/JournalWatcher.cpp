// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalWatcher.h"

#include "journal/JournalDatabase.h"

#include <chrono>

namespace journal {

namespace {

constexpr std::chrono::milliseconds LookInterval{1000};

// A transaction's number is the row version the server keeps anyway: no trigger, no writer's help.
QString serverMarkOf(const QString& table) {
    return QStringLiteral("SELECT count(*), coalesce(max(xmin::text::bigint), 0) FROM %1").arg(table);
}

} // namespace

JournalWatcher::JournalWatcher(const QString& location, QObject* parent)
    : QObject(parent), connection_(JournalConnection::openForReading(location, ReadAccess::ReadOnly)) {
    mark_ = changeMark();
    connect(&timer_, &QTimer::timeout, this, &JournalWatcher::look);
    timer_.start(LookInterval);
}

JournalWatcher::~JournalWatcher() = default;

void JournalWatcher::look() {
    try {
        const QString mark = changeMark();
        if (mark != mark_) {
            mark_ = mark;
            Q_EMIT changed();
        }
    } catch (const JournalError&) {
        // A server away for a moment, or a file being written: looked at again at the next turn.
    }
}

QString JournalWatcher::changeMark() {
    QStringList queries;
    if (connection_->engine() == Engine::Sqlite) {
        queries << QStringLiteral("PRAGMA data_version");
    } else {
        queries << serverMarkOf(QStringLiteral("tests"));
        if (connection_->version() >= FirstVersionWithTeams) {
            queries << serverMarkOf(QStringLiteral("team_names"));
        }
    }
    QString mark;
    for (const QString& query : queries) {
        JournalRows rows = connection_->select(query);
        while (rows.next()) {
            mark += QStringLiteral("%1:%2;").arg(rows.value(0).toString(), rows.value(1).toString());
        }
    }
    return mark;
}

} // namespace journal
