// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/StationApprovals.h"

#include "journal/AuditLog.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalError.h"
#include "journal/JournalReader.h"
#include "journal/SignedMessage.h"
#include "journal/Signing.h"
#include "journal/Timestamp.h"

namespace journal {

namespace {

const QString Approved = QStringLiteral("approved");
const QString Revoked = QStringLiteral("revoked");

struct StationRow {
    KnownStation station;
    QVariant decision;
    QString decidedAtText;
    QVariant lastValid;
    QByteArray decisionSignature;
};

// The highest sequence number of each station among the steps the journal holds and those the conductor deleted.
QHash<QString, qint64> highestSequences(JournalConnection& connection) {
    JournalRows rows = connection.select(QStringLiteral(
        "SELECT station_id, max(s) FROM (SELECT station_id, begin_sequence AS s FROM tests UNION ALL SELECT "
        "station_id, finish_sequence FROM tests UNION ALL SELECT t.station_id, p.station_sequence FROM topics p JOIN "
        "tests t ON t.id = p.test_id UNION ALL SELECT station_id, last_sequence FROM removed_steps) AS steps WHERE "
        "station_id IS NOT NULL AND s IS NOT NULL GROUP BY station_id"));
    QHash<QString, qint64> highest;
    while (rows.next()) {
        highest.insert(rows.value(0).toString(), rows.value(1).toLongLong());
    }
    return highest;
}

// How many tests each station wrote: by its id, and, for the tests kept before stations had keys, by its name.
struct TestCounts {
    QHash<QString, int> byId;
    QHash<QString, int> byName;
    int of(const KnownStation& station) const {
        return station.publicKey.isNull() ? byName.value(station.name) : byId.value(station.id);
    }
};

TestCounts testCounts(JournalConnection& connection) {
    TestCounts counts;
    JournalRows rows = connection.select(QStringLiteral(
        "SELECT station_id IS NULL, CASE WHEN station_id IS NULL THEN station ELSE station_id END, count(*) FROM tests "
        "GROUP BY station_id IS NULL, CASE WHEN station_id IS NULL THEN station ELSE station_id END"));
    while (rows.next()) {
        (rows.value(0).toBool() ? counts.byName : counts.byId).insert(rows.value(1).toString(), rows.value(2).toInt());
    }
    return counts;
}

SignedMessage decisionMessage(const QByteArray& journalId, const KnownStation& station, const QString& decision,
                              const QString& decidedAt, qint64 lastValid) {
    return stationDecisionMessage(journalId, station.id, station.publicKey, decision, decidedAt, lastValid);
}

// The standing the row's decision proves; a decision whose signature does not hold proves nothing.
void judge(StationRow& row, const QByteArray& journalId, const QByteArray& conductorKey) {
    KnownStation& station = row.station;
    // A station that wrote before stations had keys, enrolled by the upgrade: its tests count by their acceptance,
    // and there is no key to approve.
    if (station.publicKey.isNull()) {
        station.standing = StationStanding::Pending;
        return;
    }
    if (station.publicKey.size() != static_cast<qsizetype>(SigningPublicKeyBytes) ||
        stationIdOf(station.publicKey) != station.id) {
        station.standing = StationStanding::Unproven;
        station.problem = QStringLiteral("ключ станции не соответствует ее номеру: запись о станции изменена не ею; "
                                         "ее тесты не считаются достоверными");
        return;
    }
    if (row.decision.isNull()) {
        station.standing = StationStanding::Pending;
        return;
    }
    const QString decision = row.decision.toString();
    const qint64 lastValid = row.lastValid.isNull() ? -1 : row.lastValid.toLongLong();
    const bool known = decision == Approved || decision == Revoked;
    if (!known || !signatureHolds(row.decisionSignature,
                                  decisionMessage(journalId, station, decision, row.decidedAtText, lastValid).bytes(),
                                  conductorKey)) {
        station.standing = StationStanding::Unproven;
        station.problem = QStringLiteral("решение о станции не подписано проводящим: его изменили в обход программы; "
                                         "подтвердите станцию заново, если она ваша");
        return;
    }
    station.standing = decision == Approved ? StationStanding::Approved : StationStanding::Revoked;
    station.decidedAt = parseIsoWithOffset(row.decidedAtText);
    station.lastValidSequence = lastValid;
}

// What the audit says of a decision: the station by its id, and for a revocation which of its steps stay valid.
QString decisionDetails(const QString& stationId, bool approving, qint64 lastValid) {
    if (approving) {
        return QStringLiteral("станция %1").arg(stationId);
    }
    if (lastValid < 0) {
        return QStringLiteral("станция %1; ни один ее шаг не остается действительным").arg(stationId);
    }
    return QStringLiteral("станция %1; действительны ее шаги до номера %2").arg(stationId).arg(lastValid);
}

// Whether the stations are read with what the journal holds of each (its tests, its highest sequence number), which
// takes a look at every step: what is shown and decided needs it, judging a test does not.
enum class Holdings { Counted, Left };

std::vector<StationRow> stationRows(JournalConnection& connection, const QByteArray& journalId,
                                    const QByteArray& conductorKey, Holdings holdings) {
    // An older journal read as it is has no stations yet: the upgrade enrols those that wrote to it.
    if (connection.version() < FirstSignedVersion) {
        return {};
    }
    const bool counted = holdings == Holdings::Counted;
    const QHash<QString, qint64> highest = counted ? highestSequences(connection) : QHash<QString, qint64>();
    const TestCounts counts = counted ? testCounts(connection) : TestCounts();
    JournalRows rows = connection.select(
        QStringLiteral("SELECT id, name, public_key, requested_at, decision, decided_at, last_valid_sequence, "
                       "decision_signature FROM stations ORDER BY requested_at, id"));
    std::vector<StationRow> found;
    while (rows.next()) {
        StationRow row;
        row.station.id = rows.value(0).toString();
        row.station.name = rows.value(1).toString();
        row.station.publicKey = rows.value(2).toByteArray();
        row.station.requestedAt = parseIsoWithOffset(rows.value(3).toString());
        row.decision = rows.value(4);
        row.decidedAtText = rows.value(5).toString();
        row.lastValid = rows.value(6);
        row.decisionSignature = rows.value(7).toByteArray();
        row.station.decisionSignature = row.decisionSignature;
        row.station.highestSequence = highest.value(row.station.id, 0);
        row.station.tests = counts.of(row.station);
        judge(row, journalId, conductorKey);
        found.push_back(std::move(row));
    }
    return found;
}

} // namespace

QHash<QString, KnownStation> StationApprovals::verified(JournalConnection& connection, const QByteArray& journalId,
                                                        const QByteArray& conductorKey) {
    QHash<QString, KnownStation> byId;
    for (StationRow& row : stationRows(connection, journalId, conductorKey, Holdings::Left)) {
        byId.insert(row.station.id, std::move(row.station));
    }
    return byId;
}

std::vector<KnownStation> StationApprovals::read(JournalReader& reader) {
    std::vector<KnownStation> stations;
    for (StationRow& row : stationRows(*reader.connection_, journalId(reader.publicKey_),
                                       conductorSigningKeys(reader.secretKey_).publicKey, Holdings::Counted)) {
        stations.push_back(std::move(row.station));
    }
    return stations;
}

int StationApprovals::approve(JournalReader& reader, const QStringList& ids) {
    return decide(reader, ids, true, false);
}

int StationApprovals::approvePending(JournalReader& reader) {
    return decide(reader, {}, true, true);
}

int StationApprovals::revoke(JournalReader& reader, const QStringList& ids) {
    return decide(reader, ids, false, false);
}

int StationApprovals::decide(JournalReader& reader, const QStringList& ids, bool approving, bool onlyPending) {
    JournalConnection& connection = *reader.connection_;
    if (!connection.writable()) {
        throw JournalError(JournalError::Kind::WriteFailed,
                           QStringLiteral("решение о станциях не записать: %1").arg(connection.readOnlyReason()));
    }
    const AuditSigner signer = AuditSigner::of(reader);
    const QByteArray& id = signer.journalId();
    const SigningKeys& conductor = signer.keys();
    int decided = 0;
    connection.inTransaction([&] {
        for (const StationRow& row : stationRows(connection, id, conductor.publicKey, Holdings::Counted)) {
            const KnownStation& station = row.station;
            if (!onlyPending && !ids.contains(station.id)) {
                continue;
            }
            // A row whose key does not give its id is nobody's to approve; a decision that does not hold is none.
            const bool keyHolds = station.publicKey.size() == static_cast<qsizetype>(SigningPublicKeyBytes) &&
                                  stationIdOf(station.publicKey) == station.id;
            const bool undecided =
                station.standing == StationStanding::Pending || station.standing == StationStanding::Unproven;
            const bool wanted = keyHolds && (approving ? undecided : station.standing != StationStanding::Revoked);
            if (!wanted) {
                continue;
            }
            // A station never approved keeps none of its steps valid when revoked.
            const qint64 lastValid =
                approving ? -1 : (station.standing == StationStanding::Approved ? station.highestSequence : -1);
            const QString decision = approving ? Approved : Revoked;
            const QString at = isoWithOffset(QDateTime::currentDateTime());
            connection.run(
                QStringLiteral("UPDATE stations SET decision = ?, decided_at = ?, last_valid_sequence = ?, "
                               "decision_signature = ? WHERE id = ?"),
                {decision, at, approving ? QVariant() : QVariant(lastValid),
                 signMessage(decisionMessage(id, station, decision, at, lastValid).bytes(), conductor.secretKey),
                 station.id});
            AuditLog::append(connection, signer, approving ? audit::ApproveStation : audit::RevokeStation,
                             decisionDetails(station.id, approving, lastValid));
            ++decided;
        }
    });
    return decided;
}

} // namespace journal
