// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalUpgrade.h"

#include "journal/AuditLog.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalMaintenance.h"
#include "journal/JournalReader.h"
#include "journal/SignedMessage.h"
#include "journal/Signing.h"
#include "journal/Timestamp.h"

#include <QCryptographicHash>
#include <QHash>

namespace journal {

namespace {

// A station that wrote before stations had keys of their own is named by its host name; its id says so and is
// the same at every upgrade.
QString earlierStationId(const QString& name) {
    constexpr qsizetype HashBytes = 4;
    return QStringLiteral("прежняя-") +
           QString::fromLatin1(
               QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).left(HashBytes).toHex());
}

// Read to their end before anything is written: a server's driver gives one statement's rows at a time.
QStringList earlierStations(JournalConnection& connection) {
    QStringList names;
    JournalRows rows = connection.select(QStringLiteral("SELECT DISTINCT station FROM tests ORDER BY station"));
    while (rows.next()) {
        names.append(rows.value(0).toString());
    }
    return names;
}

MessageValues rowValues(const JournalRows& rows, const QStringList& columns, int first) {
    MessageValues values;
    values.reserve(static_cast<std::size_t>(columns.size()));
    for (qsizetype i = 0; i < columns.size(); ++i) {
        values.emplace_back(columns[i], rows.value(first + static_cast<int>(i)));
    }
    return values;
}

// Every test's rows as stored, with the columns an acceptance signs, by the test's id.
struct StoredRows {
    MessageValues test;
    std::vector<MessageValues> topics;
};

QHash<QString, StoredRows> storedRows(JournalConnection& connection) {
    QHash<QString, StoredRows> rows;
    JournalRows tests = connection.select(QStringLiteral("SELECT %1 FROM tests").arg(acceptedTestColumns().join(',')));
    while (tests.next()) {
        rows[tests.value(0).toString()].test = rowValues(tests, acceptedTestColumns(), 0);
    }
    JournalRows topics = connection.select(
        QStringLiteral("SELECT test_id, %1 FROM topics ORDER BY test_id, topic").arg(acceptedTopicColumns().join(',')));
    while (topics.next()) {
        rows[topics.value(0).toString()].topics.push_back(rowValues(topics, acceptedTopicColumns(), 1));
    }
    return rows;
}

QString upgradeDetails(int earlierVersion, const UpgradeCounts& counts, const QStringList& notAccepted,
                       const QStringList& stations) {
    QString details = QStringLiteral("журнал обновлен с версии %1 до версии %2; тестов принято: %3, не принято: %4")
                          .arg(earlierVersion)
                          .arg(SchemaVersion)
                          .arg(counts.accepted)
                          .arg(counts.notAccepted);
    if (!notAccepted.isEmpty()) {
        details += QStringLiteral(" (id: %1)").arg(namedIds(notAccepted));
    }
    details += QStringLiteral("; станций ждут подтверждения: %1").arg(counts.stations);
    if (!stations.isEmpty()) {
        details += QStringLiteral(" (id: %1)").arg(namedIds(stations));
    }
    return details;
}

} // namespace

UpgradeCounts JournalUpgrade::run(JournalReader& reader) {
    UpgradeCounts counts;
    if (reader.readOnly()) {
        return counts;
    }
    JournalConnection& connection = *reader.connection_;
    const AuditSigner signer = AuditSigner::of(reader);
    connection.upgrade([&](int earlierVersion) {
        // A journal whose stations signed already keeps its tests and stations as they are.
        if (earlierVersion >= FirstSignedVersion) {
            AuditLog::append(
                connection, signer, audit::Upgrade,
                QStringLiteral("журнал обновлен с версии %1 до версии %2").arg(earlierVersion).arg(SchemaVersion));
            return;
        }
        const QString now = isoWithOffset(QDateTime::currentDateTime());
        const QHash<QString, StoredRows> rows = storedRows(connection);
        QStringList notAccepted;
        for (const StoredTest& test : reader.selectJudged(QString(), {}, false, JournalReader::Judgement::ValuesOnly)) {
            if (!test.verified()) {
                notAccepted.append(test.id);
                continue;
            }
            const StoredRows& stored = rows[test.id];
            signAcceptance(connection, signer.journalId(), signer.keys(), test.id, stored.test, stored.topics);
            ++counts.accepted;
        }
        counts.notAccepted = static_cast<int>(notAccepted.size());
        QStringList stations;
        for (const QString& name : earlierStations(connection)) {
            stations.append(earlierStationId(name));
            connection.run(QStringLiteral("INSERT INTO stations (id, name, requested_at) VALUES (?, ?, ?)"),
                           {stations.back(), name, now});
        }
        counts.stations = static_cast<int>(stations.size());
        AuditLog::append(connection, signer, audit::Upgrade,
                         upgradeDetails(earlierVersion, counts, notAccepted, stations));
    });
    return counts;
}

} // namespace journal
