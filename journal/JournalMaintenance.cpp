// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalMaintenance.h"

#include "journal/Dialect.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalError.h"
#include "journal/JournalKeys.h"

#include <QSqlQuery>

namespace journal {

namespace {

// Runs statement (with "%1" for the list of ids) over the ids in slices that SQLite's limit of bound
// values allows, in one transaction; returns the rows changed.
int changeTests(const JournalLocation& location, const QStringList& ids, const QStringList& statements) {
    if (ids.isEmpty()) {
        return 0;
    }
    const std::unique_ptr<JournalConnection> connection = JournalConnection::openExisting(location);
    int changed = 0;
    connection->inTransaction([&] {
        for (qsizetype begin = 0; begin < ids.size(); begin += IdsPerStatement) {
            const QStringList slice = ids.mid(begin, IdsPerStatement);
            for (const QString& statement : statements) {
                const QSqlQuery query = connection->run(statement.arg(placeholders(slice.size())), idValues(slice));
                if (&statement == &statements.back()) {
                    changed += query.numRowsAffected();
                }
            }
        }
    });
    // What was deleted or changed leaves the file's log too.
    connection->dialect().foldLog(*connection, LogFolding::Truncate);
    return changed;
}

} // namespace

int deleteTests(const JournalLocation& location, const QStringList& ids) {
    // The topics go with their test by the foreign key too; deleting them first does not depend on it.
    return changeTests(location, ids,
                       {QStringLiteral("DELETE FROM topics WHERE test_id IN (%1)"),
                        QStringLiteral("DELETE FROM tests WHERE id IN (%1)")});
}

int removeSurnames(const JournalLocation& location, const QStringList& ids) {
    return changeTests(location, ids,
                       {QStringLiteral("UPDATE tests SET surname = NULL WHERE surname IS NOT NULL AND id IN (%1)")});
}

void changePassphrase(const JournalLocation& location, const SecretPassphrase& current,
                      const SecretPassphrase& replacement, PwhashLimits limits) {
    const std::unique_ptr<JournalConnection> connection =
        JournalConnection::openForReading(location, ReadAccess::ChangesWhereAllowed);
    const StoredKeys stored = loadKeys(*connection);
    const SecretBytes secretKey = keysOrThrow(openSecretKey(stored, current));
    if (!connection->writable()) {
        throw JournalError(JournalError::Kind::WriteFailed,
                           QStringLiteral("пароль не изменить: %1").arg(connection->readOnlyReason()));
    }
    connection->prepareForChanges();
    // Both derivations take a while, so they happen before the write lock is taken.
    const StoredKeys keys = keysOrThrow(sealSecretKey(stored.publicKey, secretKey, replacement, limits));
    connection->inTransaction([&] {
        if (loadKeys(*connection).encryptedSecretKey != stored.encryptedSecretKey) {
            throw JournalError(JournalError::Kind::WriteFailed,
                               QStringLiteral("пароль журнала изменен другой программой"));
        }
        connection->run(QStringLiteral("UPDATE journal_keys SET encrypted_secret_key = ?, nonce = ?, salt = ?, "
                                       "opslimit = ?, memlimit = ? WHERE id = 1"),
                        {keys.encryptedSecretKey, keys.nonce, keys.salt,
                         QVariant::fromValue<qulonglong>(keys.limits.opslimit),
                         QVariant::fromValue<qulonglong>(keys.limits.memlimit)});
    });
    // What was deleted or changed leaves the file's log too.
    connection->dialect().foldLog(*connection, LogFolding::Truncate);
}

} // namespace journal
