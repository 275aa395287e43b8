// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalMaintenance.h"

#include "journal/Dialect.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalError.h"
#include "journal/JournalKeys.h"
#include "journal/JournalReader.h"
#include "journal/SignedMessage.h"
#include "journal/Signing.h"
#include "journal/StepSequences.h"
#include "journal/Timestamp.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace journal {

namespace {

// Folds the file's log after a change. A program that reads the journal meanwhile keeps the pages written after
// its reading began out of the file, and the old ones in the log: what was removed is then still on the disk,
// and the change is no success. undone says what is left undone.
void foldLogOrFail(JournalConnection& connection, const QString& undone) {
    if (connection.dialect().foldLog(connection, LogFolding::Truncate)) {
        return;
    }
    const QString log = QDir::toNativeSeparators(
        QFileInfo(connection.location().filePath().value_or(QString()) + QStringLiteral("-wal")).absoluteFilePath());
    throw JournalError(JournalError::Kind::WriteFailed,
                       QStringLiteral("%1 прежние данные еще лежат на диске, в файле %2, потому что журнал сейчас "
                                      "читает другая программа (станция или окно проводящего); закройте станции и "
                                      "окна, открывшие этот журнал (последняя из них перенесет изменения в файл "
                                      "журнала и удалит файл %2), и проверьте, что файла %2 больше нет")
                           .arg(undone, log));
}

using SliceWork = std::function<void(JournalConnection&, const QStringList& slice)>;

// What is done in the same transaction with each slice of tests, before and after its statements.
struct AlongTheChange {
    SliceWork before;
    SliceWork after;
};

// Runs statement (with "%1" for the list of ids) over the ids in slices that SQLite's limit of bound
// values allows, in one transaction with its audit entry; returns the rows changed.
int changeTests(const JournalLocation& location, const QStringList& ids, const QStringList& statements,
                const QString& action, const AuditSigner& signer, const QString& undone,
                const AlongTheChange& along = {}) {
    if (ids.isEmpty()) {
        return 0;
    }
    const std::unique_ptr<JournalConnection> connection = JournalConnection::openExisting(location);
    int changed = 0;
    connection->inTransaction([&] {
        for (qsizetype begin = 0; begin < ids.size(); begin += IdsPerStatement) {
            const QStringList slice = ids.mid(begin, IdsPerStatement);
            if (along.before) {
                along.before(*connection, slice);
            }
            for (const QString& statement : statements) {
                const QSqlQuery query = connection->run(statement.arg(placeholders(slice.size())), idValues(slice));
                if (&statement == &statements.back()) {
                    changed += query.numRowsAffected();
                }
            }
            if (along.after) {
                along.after(*connection, slice);
            }
        }
        if (changed > 0) {
            AuditLog::append(*connection, signer, action, changedTestsDetails(ids, changed));
        }
    });
    // What was deleted or changed leaves the file's log too.
    foldLogOrFail(*connection, undone);
    return changed;
}

// The rows of a query with these columns, each read to the end before the next statement: a server's driver gives
// one statement's rows at a time.
std::vector<MessageValues> rowsValues(JournalRows rows, const QStringList& columns) {
    std::vector<MessageValues> all;
    while (rows.next()) {
        MessageValues values;
        for (int i = 0; i < columns.size(); ++i) {
            values.emplace_back(columns[i], rows.value(i));
        }
        all.push_back(std::move(values));
    }
    return all;
}

} // namespace

void signAcceptance(JournalConnection& connection, const QByteArray& journalId, const SigningKeys& conductor,
                    const QString& id, const MessageValues& testRow, const std::vector<MessageValues>& topicRows) {
    const QString at = isoWithOffset(QDateTime::currentDateTime());
    connection.run(
        QStringLiteral("UPDATE tests SET accepted_at = ?, acceptance_signature = ? WHERE id = ?"),
        {at, signMessage(acceptanceMessage(journalId, id, at, testRow, topicRows).bytes(), conductor.secretKey), id});
}

void acceptTestAsItIs(JournalConnection& connection, const QByteArray& journalId, const SigningKeys& conductor,
                      const QString& id) {
    const std::vector<MessageValues> test = rowsValues(
        connection.select(
            QStringLiteral("SELECT %1 FROM tests WHERE id = ?").arg(acceptedTestColumns().join(QStringLiteral(", "))),
            {id}),
        acceptedTestColumns());
    if (test.empty()) {
        return;
    }
    const std::vector<MessageValues> topics =
        rowsValues(connection.select(QStringLiteral("SELECT %1 FROM topics WHERE test_id = ? ORDER BY topic")
                                         .arg(acceptedTopicColumns().join(QStringLiteral(", "))),
                                     {id}),
                   acceptedTopicColumns());
    signAcceptance(connection, journalId, conductor, id, test.front(), topics);
}

int deleteTests(const JournalLocation& location, const QStringList& ids, const AuditSigner& signer) {
    // The topics go with their test by the foreign key too; deleting them first does not depend on it.
    return changeTests(location, ids,
                       {QStringLiteral("DELETE FROM topics WHERE test_id IN (%1)"),
                        QStringLiteral("DELETE FROM tests WHERE id IN (%1)")},
                       audit::DeleteTests, signer,
                       QStringLiteral("удаление не завершено: тесты уже не видны в журнале, но"),
                       // A step deleted here must not look like one dropped behind the program's back.
                       {keepRemovedSteps, {}});
}

int removeSurnames(JournalReader& reader, const QStringList& ids, const AuditSigner& signer) {
    // Only a test valid now is accepted without its surname: an acceptance never makes a test valid that was not.
    QStringList valid;
    for (const QString& id : ids) {
        const std::optional<StoredTest> test = reader.test(id);
        if (test && test->verified() && !test->surname.isEmpty()) {
            valid << id;
        }
    }
    // An observer's assessment holds no surname; its empty one stays, so that what its station signed stays whole.
    return changeTests(reader.location(), ids,
                       {QStringLiteral("UPDATE tests SET surname = NULL WHERE surname IS NOT NULL AND kind = 'self' "
                                       "AND id IN (%1)")},
                       audit::ForgetSurnames, signer,
                       QStringLiteral("удаление фамилий не завершено: фамилии уже не видны в журнале, но"),
                       {{}, [&](JournalConnection& connection, const QStringList& slice) {
                            for (const QString& id : slice) {
                                if (valid.contains(id)) {
                                    acceptTestAsItIs(connection, signer.journalId(), signer.keys(), id);
                                }
                            }
                        }});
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
    if (connection->version() < SchemaVersion) {
        // Only a reader upgrades, and only one that checked the passphrase itself.
        JournalReader::open(location, current, ReadAccess::ChangesWhereAllowed);
    }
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
        AuditLog::append(*connection, AuditSigner(stored.publicKey, secretKey), audit::ChangePassphrase,
                         QStringLiteral("пароль журнала заменен новым"));
    });
    // The secret key sealed under the old passphrase leaves the file's log too.
    foldLogOrFail(*connection, QStringLiteral("смена пароля не завершена: новый пароль уже действует, но"));
}

} // namespace journal
