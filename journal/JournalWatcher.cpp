// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalWatcher.h"

#include "journal/Dialect.h"
#include "journal/JournalDatabase.h"

#include <chrono>

namespace journal {

namespace {

constexpr std::chrono::milliseconds LookInterval{1000};

} // namespace

JournalWatcher::JournalWatcher(const JournalLocation& location, QObject* parent)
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
    QString mark;
    for (const QString& query : connection_->dialect().changeMarkQueries(connection_->version())) {
        JournalRows rows = connection_->select(query);
        while (rows.next()) {
            mark += QStringLiteral("%1:%2;").arg(rows.value(0).toString(), rows.value(1).toString());
        }
    }
    return mark;
}

} // namespace journal
