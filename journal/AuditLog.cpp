// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/AuditLog.h"

#include "journal/JournalDatabase.h"
#include "journal/JournalError.h"
#include "journal/JournalReader.h"
#include "journal/SignedMessage.h"
#include "journal/Timestamp.h"

namespace journal {

namespace {

// Keeps a log of actions as a chain of signed entries in the audit table, where each entry's
// message is built from the journal id, the entry's own fields and the hash of the message before
// it. Appending recomputes the chain from the stored rows to get the last hash, then signs and
// inserts the next entry. Reading rebuilds the same messages in order and checks numbers and
// signatures up to the first break. A chain that has lost its last entries still checks out by
// itself, so missingSince compares a reading with a head remembered earlier.
struct StoredEntry {
    qint64 entry = 0;
    QString at;
    QString action;
    QString details;
    QByteArray signature;
};

std::vector<StoredEntry> storedEntries(JournalConnection& connection) {
    std::vector<StoredEntry> entries;
    JournalRows rows =
        connection.select(QStringLiteral("SELECT entry, at, action, details, signature FROM audit ORDER BY entry"));
    while (rows.next()) {
        entries.push_back({rows.value(0).toLongLong(), rows.value(1).toString(), rows.value(2).toString(),
                           rows.value(3).toString(), rows.value(4).toByteArray()});
    }
    return entries;
}

// The signature is left out of the message, so append can build it while the entry's signature is
// still empty. The time goes in as its stored text, because a reformatted one could give other
// bytes and fail the signature.
SignedMessage messageOf(const QByteArray& journalId, const StoredEntry& entry, const QByteArray& previousHash) {
    return auditEntryMessage(journalId, entry.entry, entry.at, entry.action, entry.details, previousHash);
}

// The hash the next entry names: that of the last stored entry's message, over the chain as stored.
AuditHead storedHead(const std::vector<StoredEntry>& entries, const QByteArray& journalId) {
    AuditHead head;
    for (const StoredEntry& entry : entries) {
        head = {entry.entry, messageOf(journalId, entry, head.hash).hash()};
    }
    return head;
}

QString brokenBecause(qint64 entry, const QString& why) {
    return QStringLiteral("журнал действий проводящего нарушен на записи %1: %2; записям с этой и дальше верить "
                          "нельзя — журнал менял не проводящий: восстановите журнал из резервной копии")
        .arg(entry)
        .arg(why);
}

} // namespace

// The qualified call reaches the namespace's function, which the class's own journalId would
// otherwise hide.
AuditSigner::AuditSigner(const QByteArray& journalPublicKey, const SecretBytes& journalSecretKey)
    : journalId_(journal::journalId(journalPublicKey)), keys_(conductorSigningKeys(journalSecretKey)) {}

AuditSigner AuditSigner::of(const JournalReader& reader) {
    return AuditSigner(reader.publicKey_, reader.secretKey_);
}

AuditHead AuditLog::append(JournalConnection& connection, const AuditSigner& signer, const QString& action,
                           const QString& details) {
    // Checked before the table is touched, since a journal below this version has no audit log to
    // select from.
    if (connection.version() < FirstSignedVersion) {
        throw JournalError(JournalError::Kind::OlderVersion,
                           QStringLiteral("журнал старой версии, в нем нет журнала действий: откройте его в "
                                          "программе проводящего с паролем, и она его обновит"));
    }
    const AuditHead last = storedHead(storedEntries(connection), signer.journalId());
    const StoredEntry entry{last.entry + 1, isoWithOffset(QDateTime::currentDateTime()), action, details, {}};
    const SignedMessage message = messageOf(signer.journalId(), entry, last.hash);
    connection.run(
        QStringLiteral("INSERT INTO audit (entry, at, action, details, signature) VALUES (?, ?, ?, ?, ?)"),
        {entry.entry, entry.at, entry.action, entry.details, signMessage(message.bytes(), signer.keys().secretKey)});
    // Set after the insert, so an exception thrown by it leaves the previous head in place. The
    // member changes even though the signer is passed as const.
    signer.lastAppended_ = {entry.entry, message.hash()};
    return signer.lastAppended_;
}

AuditReading AuditLog::read(JournalReader& reader) {
    const AuditSigner signer = AuditSigner::of(reader);
    return read(*reader.connection_, signer.journalId(), signer.keys().publicKey);
}

AuditReading AuditLog::read(JournalConnection& connection, const QByteArray& journalId,
                            const QByteArray& conductorPublicKey) {
    AuditReading reading;
    // Unlike append, reading an older journal is no error: it gives a reading without entries.
    if (connection.version() < FirstSignedVersion) {
        return reading;
    }
    QByteArray previousHash;
    for (const StoredEntry& stored : storedEntries(connection)) {
        // Taken before the entry is added, so the first row must have number 1, the second 2, and
        // so on without gaps.
        const qint64 expected = static_cast<qint64>(reading.entries.size()) + 1;
        const SignedMessage message = messageOf(journalId, stored, previousHash);
        reading.entries.push_back(
            {stored.entry, parseIsoWithOffset(stored.at), stored.action, stored.details, message.hash()});
        // After the first break the entries are still listed but no longer checked: the problem
        // keeps its first cause, and the head and previousHash stay at the last verified entry.
        if (!reading.intact()) {
            continue;
        }
        // With rows 1, 2 and 4, the third row meets expected = 3: the break is reported at 3, and
        // the text says that 4 follows 2.
        if (stored.entry != expected) {
            reading.brokenEntry = expected;
            reading.problem =
                brokenBecause(expected, QStringLiteral("записи с номером %1 нет, за записью %2 идет запись %3")
                                            .arg(expected)
                                            .arg(expected - 1)
                                            .arg(stored.entry));
            continue;
        }
        if (!signatureHolds(stored.signature, message.bytes(), conductorPublicKey)) {
            reading.brokenEntry = expected;
            reading.problem = brokenBecause(
                expected, QStringLiteral("ее подпись не сходится — запись изменена, переставлена, одна из записей "
                                         "перед ней изменена, или ее подписал не ключ этого журнала"));
            continue;
        }
        reading.head = {stored.entry, message.hash()};
        previousHash = message.hash();
    }
    return reading;
}

QString AuditLog::missingSince(const AuditReading& reading, const AuditHead& remembered) {
    // Entry 0 stands for nothing remembered, so nothing can be missing; an empty result means
    // there is nothing to report.
    if (remembered.entry == 0) {
        return {};
    }
    // The head is the last verified entry, not the last row. With entry 7 remembered and a head of
    // 5, the text names both numbers.
    if (reading.head.entry < remembered.entry) {
        return QStringLiteral("из журнала действий пропали записи: эта программа уже видела запись %1, а теперь "
                              "последняя проверенная — %2; журнал заменен старой копией или из него удалены "
                              "записи: выясните, кто менял журнал, и восстановите его из резервной копии")
            .arg(remembered.entry)
            .arg(reading.head.entry);
    }
    // The index is in range: the head is at least the remembered entry here, and the entries up to
    // the head are numbered from 1 without gaps, so entry n sits at index n - 1.
    const AuditEntry& seen = reading.entries[static_cast<std::size_t>(remembered.entry - 1)];
    if (seen.hash != remembered.hash) {
        return QStringLiteral("запись %1 журнала действий не та, что эта программа видела раньше: журнал заменен "
                              "другим или его записи переписаны; выясните, кто менял журнал, и восстановите его из "
                              "резервной копии")
            .arg(remembered.entry);
    }
    return {};
}

QString namedIds(const QStringList& ids) {
    constexpr qsizetype IdsNamed = 50;
    // Bounds the length of the text: 53 ids give the first 50 and a remainder of 3, while exactly
    // 50 are listed with no remainder.
    QString named = ids.mid(0, IdsNamed).join(QStringLiteral(", "));
    if (ids.size() > IdsNamed) {
        named += QStringLiteral(" и еще %1").arg(ids.size() - IdsNamed);
    }
    return named;
}

QString changedTestsDetails(const QStringList& ids, int changed) {
    return QStringLiteral("тестов: %1 (id: %2)").arg(changed).arg(namedIds(ids));
}

} // namespace journal
