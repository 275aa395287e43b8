#include "TeamNames.h"

#include "JournalDatabase.h"
#include "JournalError.h"
#include "JournalReader.h"

#include <QSqlQuery>

namespace journal {

namespace {

JournalError damagedTeam(const QString& id) {
    return JournalError(JournalError::Kind::NotAJournal, QStringLiteral("команда теста %1 повреждена").arg(id));
}

} // namespace

int TeamNames::assign(JournalReader& reader, const QStringList& ids, const QString& team) {
    const QString name = team.simplified();
    JournalConnection& connection = *reader.connection_;
    int changed = 0;
    SecretBytes key(TestKeyBytes);
    connection.inTransaction([&] {
        for (const QString& id : ids) {
            QSqlQuery sealedKey = connection.run(QStringLiteral("SELECT sealed_key FROM tests WHERE id = ?"), {id});
            if (!sealedKey.next()) {
                continue;
            }
            const QByteArray sealed = sealedKey.value(0).toByteArray();
            connection.run(QStringLiteral("DELETE FROM team_names WHERE test_id = ?"), {id});
            if (!name.isEmpty()) {
                if (!openTestKey(sealed, reader.publicKey_, reader.secretKey_, key)) {
                    throw damagedTeam(id);
                }
                connection.run(QStringLiteral("INSERT INTO team_names (test_id, team) VALUES (?, ?)"),
                               {id, encryptValue(name.toUtf8(), key)});
            }
            ++changed;
        }
    });
    return changed;
}

QHash<QString, QString> TeamNames::read(JournalReader& reader) {
    QHash<QString, QString> teams;
    QSqlQuery rows = reader.connection_->run(
        QStringLiteral("SELECT n.test_id, t.sealed_key, n.team FROM team_names n JOIN tests t ON t.id = n.test_id"));
    SecretBytes key(TestKeyBytes);
    while (rows.next()) {
        const QString id = rows.value(0).toString();
        QByteArray plain;
        if (!openTestKey(rows.value(1).toByteArray(), reader.publicKey_, reader.secretKey_, key) ||
            !decryptValue(rows.value(2).toByteArray(), key, plain)) {
            throw damagedTeam(id);
        }
        teams.insert(id, QString::fromUtf8(plain));
    }
    return teams;
}

} // namespace journal
