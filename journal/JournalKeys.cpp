// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalKeys.h"

#include "journal/JournalDatabase.h"
#include "journal/JournalError.h"
#include "journal/JournalLocation.h"
#include "journal/Timestamp.h"

namespace journal {

void refuseTakenLocation(const JournalLocation& location) {
    if (const std::optional<QString>& path = location.filePath()) {
        refuseOccupiedPath(*path);
    }
}

void createJournal(const JournalLocation& location, const SecretPassphrase& passphrase, PwhashLimits limits) {
    refuseTakenLocation(location);
    const StoredKeys keys = keysOrThrow(makeKeys(passphrase, limits));
    JournalConnection::create(location, [&](JournalConnection& connection) {
        connection.run(QStringLiteral("INSERT INTO journal_keys (id, public_key, encrypted_secret_key, nonce, salt, "
                                      "opslimit, memlimit, created_at) VALUES (1, ?, ?, ?, ?, ?, ?, ?)"),
                       {keys.publicKey, keys.encryptedSecretKey, keys.nonce, keys.salt,
                        QVariant::fromValue<qulonglong>(keys.limits.opslimit),
                        QVariant::fromValue<qulonglong>(keys.limits.memlimit),
                        isoWithOffset(QDateTime::currentDateTime())});
    });
}

StoredKeys loadKeys(JournalConnection& connection) {
    JournalRows query = connection.select(QStringLiteral(
        "SELECT public_key, encrypted_secret_key, nonce, salt, opslimit, memlimit FROM journal_keys WHERE id = 1"));
    if (!query.next()) {
        throw JournalError(JournalError::Kind::NotAJournal,
                           QStringLiteral("журнал поврежден: в нем нет ключа шифрования; восстановите журнал из "
                                          "резервной копии"));
    }
    StoredKeys keys;
    keys.publicKey = query.value(0).toByteArray();
    keys.encryptedSecretKey = query.value(1).toByteArray();
    keys.nonce = query.value(2).toByteArray();
    keys.salt = query.value(3).toByteArray();
    keys.limits.opslimit = query.value(4).toULongLong();
    keys.limits.memlimit = static_cast<std::size_t>(query.value(5).toULongLong());
    return keys;
}

JournalError wrongPassphrase() {
    return JournalError(JournalError::Kind::WrongPassphrase,
                        QStringLiteral("неверный пароль журнала: введите пароль, заданный при создании журнала или "
                                       "при последней смене пароля"));
}

JournalError keysFailed(CryptoFailure failure) {
    switch (failure) {
    case CryptoFailure::NoLibrary:
        return JournalError(JournalError::Kind::CannotOpen,
                            QStringLiteral("не удалось запустить библиотеку шифрования"));
    case CryptoFailure::NoMemory:
        return JournalError(JournalError::Kind::CannotOpen,
                            QStringLiteral("не хватает памяти, чтобы проверить пароль журнала"));
    case CryptoFailure::WrongPassphrase:
        return wrongPassphrase();
    case CryptoFailure::DamagedKeys:
        break;
    }
    return JournalError(JournalError::Kind::NotAJournal, QStringLiteral("ключи журнала повреждены"));
}

} // namespace journal
