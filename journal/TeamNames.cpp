// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/TeamNames.h"

#include "journal/AuditLog.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalError.h"
#include "journal/JournalReader.h"

#include <QSqlQuery>

namespace journal {

namespace {

// Keeps one encrypted team name per test in team_names and reads the names back through an open
// JournalReader. Writing goes through assign, which replaces or clears the rows of several tests
// and adds an audit entry in the same transaction. Reading has two paths: the read overloads
// decrypt each name with its test's key, while readSealed returns the stored bytes for a caller
// that will pass them to open itself. Both paths give an empty result for a journal older than
// FirstVersionWithTeams.
JournalError damagedTeam(const QString& id) {
    return JournalError(JournalError::Kind::NotAJournal,
                        QStringLiteral("команда теста %1 повреждена и не открывается ключом журнала: восстановите "
                                       "журнал из резервной копии")
                            .arg(id));
}

} // namespace

int TeamNames::assign(JournalReader& reader, const QStringList& ids, const QString& team) {
    // simplified() trims the ends and collapses inner blanks, so "  Red   team " is stored as "Red
    // team", and a name of blanks only becomes empty, which means removal below.
    const QString name = team.simplified();
    JournalConnection& connection = *reader.connection_;
    if (!connection.writable()) {
        throw JournalError(JournalError::Kind::WriteFailed,
                           QStringLiteral("команду не назначить: %1").arg(connection.readOnlyReason()));
    }
    int changed = 0;
    QStringList changedIds;
    // Every openTestKey call is given this same buffer, so a key is used only within its own pass
    // of the loop.
    SecretBytes room(TestKeyBytes);
    connection.inTransaction([&] {
        for (const QString& id : ids) {
            JournalRows sealedKey =
                connection.select(QStringLiteral("SELECT sealed_key FROM tests WHERE id = ?"), {id});
            if (!sealedKey.next()) {
                continue;
            }
            const QByteArray sealed = sealedKey.value(0).toByteArray();
            // The old row goes first in both cases: for a new name this makes the insert a
            // replacement, for an empty one it is the whole job. Clearing never opens the test's
            // key, so a test with a damaged key can still leave its team.
            connection.run(QStringLiteral("DELETE FROM team_names WHERE test_id = ?"), {id});
            if (!name.isEmpty()) {
                const OpenedTestKey key = openTestKey(sealed, reader.publicKey_, reader.secretKey_, room);
                if (!key) {
                    // Thrown out of the transaction body, so one damaged key refuses the whole
                    // assignment, including tests already handled.
                    throw damagedTeam(id);
                }
                connection.run(QStringLiteral("INSERT INTO team_names (test_id, team) VALUES (?, ?)"),
                               {id, encryptValue(name.toUtf8(), *key)});
            }
            ++changed;
            changedIds.append(id);
        }
        if (changed > 0) {
            AuditLog::append(connection, AuditSigner::of(reader),
                             name.isEmpty() ? audit::ClearTeamName : audit::SetTeamName,
                             changedTestsDetails(changedIds, changed));
        }
    });
    return changed;
}

QHash<QString, QString> TeamNames::read(JournalReader& reader) {
    return read(reader, QString(), {});
}

QHash<QString, QString> TeamNames::read(JournalReader& reader, const QStringList& ids) {
    QHash<QString, QString> teams;
    // The ids are asked for in groups of at most IdsPerStatement. An empty list runs no query and
    // gives no teams, unlike the overload without ids, which reads them all.
    for (qsizetype first = 0; first < ids.size(); first += IdsPerStatement) {
        const QStringList some = ids.mid(first, IdsPerStatement);
        const QHash<QString, QString> found =
            read(reader, QStringLiteral(" WHERE n.test_id IN (%1)").arg(placeholders(some.size())), idValues(some));
        teams.insert(found);
    }
    return teams;
}

// The where text is appended directly after the join, so it must begin with a space, and its
// placeholders must match values in number and order.
QHash<QString, QString> TeamNames::read(JournalReader& reader, const QString& where, const QVariantList& values) {
    QHash<QString, QString> teams;
    if (reader.schemaVersion() < FirstVersionWithTeams) {
        return teams;
    }
    JournalRows rows = reader.connection_->select(
        QStringLiteral("SELECT n.test_id, t.sealed_key, n.team FROM team_names n JOIN tests t ON t.id = n.test_id") +
            where,
        values);
    SecretBytes room(TestKeyBytes);
    while (rows.next()) {
        const QString id = rows.value(0).toString();
        const OpenedTestKey key = openTestKey(rows.value(1).toByteArray(), reader.publicKey_, reader.secretKey_, room);
        // A name that does not open is left out rather than hiding every test: the test of a key that does not
        // open fails its own verification, and one whose name alone is damaged counts in no team.
        if (key) {
            if (std::optional<QString> name = open(rows.value(2).toByteArray(), *key)) {
                teams.insert(id, std::move(*name));
            }
        }
    }
    return teams;
}

QHash<QString, QByteArray> TeamNames::readSealed(JournalReader& reader) {
    QHash<QString, QByteArray> teams;
    if (reader.schemaVersion() < FirstVersionWithTeams) {
        return teams;
    }
    JournalRows rows = reader.connection_->select(QStringLiteral("SELECT test_id, team FROM team_names"));
    while (rows.next()) {
        teams.insert(rows.value(0).toString(), rows.value(1).toByteArray());
    }
    return teams;
}

std::optional<QString> TeamNames::open(const QByteArray& sealed, const SecretBytes& testKey) {
    const std::optional<QByteArray> plain = decryptValue(sealed, testKey);
    if (!plain) {
        return std::nullopt;
    }
    return QString::fromUtf8(*plain);
}

} // namespace journal
