// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalKeys.h"

#include "journal/JournalDatabase.h"
#include "journal/JournalError.h"
#include "journal/JournalLocation.h"
#include "journal/Timestamp.h"

#include <sodium.h>

#include <array>

namespace journal {

namespace {

// Stores a new journal's key pair and reads it back, refusing stored keys that could not be used.
// Creation derives and seals the keys first, then inserts them as one row inside the transaction
// that makes the tables. Reading goes through keysRow for that row and then through the size,
// public key and cost checks, so a caller gets checked keys or a JournalError. The public key can
// be loaded alone, which is all the fingerprint needs. Failures of the crypto calls become
// JournalErrors in keysFailed.
JournalError damagedKeys(const QString& what) {
    return JournalError(JournalError::Kind::NotAJournal,
                        QStringLiteral("журнал поврежден: %1; восстановите журнал из резервной копии").arg(what));
}

// The match is exact because libsodium takes bare pointers and reads a fixed number of bytes,
// whatever the array holds.
bool hasSize(const QByteArray& value, std::size_t size) {
    return static_cast<std::size_t>(value.size()) == size;
}

// A public key that every secret key shares a secret of nothing but zeros with (all zeros, or another point of
// small order) would seal the tests so that no one could open them again.
bool sealsForSomeone(const QByteArray& publicKey) {
    // One random scalar is enough: X25519 clears a scalar's low three bits, making it a multiple
    // of 8, and that takes every point of small order to zero. crypto_scalarmult reports the
    // all-zero result with a nonzero return.
    std::array<unsigned char, crypto_scalarmult_SCALARBYTES> scalar{};
    randombytes_buf(scalar.data(), scalar.size());
    std::array<unsigned char, crypto_scalarmult_BYTES> shared{};
    const bool usable = crypto_scalarmult(shared.data(), scalar.data(),
                                          reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
    sodium_memzero(scalar.data(), scalar.size());
    return usable;
}

JournalError changedKeys() {
    return damagedKeys(QStringLiteral("ключ шифрования в нем изменен или неполон"));
}

void refuseUnusablePublicKey(const QByteArray& publicKey) {
    // sodium_init gives 1 when the library is already running, so only a negative result is a
    // failure. It comes before the key's check, which draws random bytes.
    if (sodium_init() < 0) {
        throw JournalError(JournalError::Kind::CannotOpen,
                           QStringLiteral("не удалось запустить библиотеку шифрования"));
    }
    // The size is tested first: sealsForSomeone reads 32 bytes from the pointer and must not be
    // reached with a shorter key.
    if (!hasSize(publicKey, crypto_box_PUBLICKEYBYTES) || !sealsForSomeone(publicKey)) {
        throw changedKeys();
    }
}

// The stored keys, refused unless each has exactly its size, the public key can seal, and the derivation's
// costs lie within what the library offers up to its "sensitive" limits: a cost beyond them, written into the
// file, would keep the passphrase's check going for days. The least costs stay the library's smallest, which
// the tests' journals use; a lower cost only makes the conductor's own passphrase cheaper to check.
void refuseUnusableKeys(const StoredKeys& keys) {
    refuseUnusablePublicKey(keys.publicKey);
    // The sealed secret key is its 32 bytes plus a 16-byte authentication tag, so exactly 48 bytes
    // pass and 47 or 49 are refused.
    if (!hasSize(keys.salt, crypto_pwhash_SALTBYTES) || !hasSize(keys.nonce, crypto_secretbox_NONCEBYTES) ||
        !hasSize(keys.encryptedSecretKey, crypto_secretbox_MACBYTES + crypto_box_SECRETKEYBYTES)) {
        throw changedKeys();
    }
    if (keys.limits.opslimit < crypto_pwhash_OPSLIMIT_MIN || keys.limits.opslimit > crypto_pwhash_OPSLIMIT_SENSITIVE ||
        keys.limits.memlimit < crypto_pwhash_MEMLIMIT_MIN || keys.limits.memlimit > crypto_pwhash_MEMLIMIT_SENSITIVE) {
        throw damagedKeys(QStringLiteral("сложность проверки пароля в нем вне допустимых пределов"));
    }
}

// The columns go into the SQL text itself, so pass only fixed names. The rows come back already
// standing on the one row: callers read value() without calling next(). An unreadable row throws
// inside next(), so false here means that the row is absent.
JournalRows keysRow(JournalConnection& connection, const QString& columns) {
    JournalRows query = connection.select(QStringLiteral("SELECT %1 FROM journal_keys WHERE id = 1").arg(columns));
    if (!query.next()) {
        throw JournalError(JournalError::Kind::NotAJournal,
                           QStringLiteral("журнал поврежден: в нем нет ключа шифрования; восстановите журнал из "
                                          "резервной копии"));
    }
    return query;
}

} // namespace

void refuseTakenLocation(const JournalLocation& location) {
    if (const std::optional<QString>& path = location.filePath()) {
        refuseOccupiedPath(*path);
    }
}

void createJournal(const JournalLocation& location, const SecretPassphrase& passphrase, PwhashLimits limits,
                   const std::function<void(JournalConnection&)>& alsoInside) {
    // Checked before the keys are made, so that an occupied path is reported without waiting for
    // the slow derivation.
    refuseTakenLocation(location);
    const StoredKeys keys = keysOrThrow(makeKeys(passphrase, limits));
    JournalConnection::create(location, [&](JournalConnection& connection) {
        // The id is the one keysRow asks for. The salt and both costs are stored with the key
        // because only the same three derive the same key from the passphrase again.
        connection.run(QStringLiteral("INSERT INTO journal_keys (id, public_key, encrypted_secret_key, nonce, salt, "
                                      "opslimit, memlimit, created_at) VALUES (1, ?, ?, ?, ?, ?, ?, ?)"),
                       {keys.publicKey, keys.encryptedSecretKey, keys.nonce, keys.salt,
                        QVariant::fromValue<qulonglong>(keys.limits.opslimit),
                        QVariant::fromValue<qulonglong>(keys.limits.memlimit),
                        isoWithOffset(QDateTime::currentDateTime())});
        // An empty std::function throws when called, and the default argument is empty.
        if (alsoInside) {
            alsoInside(connection);
        }
    });
}

StoredKeys loadKeys(JournalConnection& connection) {
    // The column order here fixes the indexes 0 to 5 read below; change them together.
    JournalRows query =
        keysRow(connection, QStringLiteral("public_key, encrypted_secret_key, nonce, salt, opslimit, memlimit"));
    StoredKeys keys;
    keys.publicKey = query.value(0).toByteArray();
    keys.encryptedSecretKey = query.value(1).toByteArray();
    keys.nonce = query.value(2).toByteArray();
    keys.salt = query.value(3).toByteArray();
    keys.limits.opslimit = query.value(4).toULongLong();
    keys.limits.memlimit = static_cast<std::size_t>(query.value(5).toULongLong());
    refuseUnusableKeys(keys);
    return keys;
}

QString journalFingerprint(const JournalLocation& location) {
    const std::unique_ptr<JournalConnection> journal =
        JournalConnection::openForReading(location, ReadAccess::ReadOnly);
    return keyFingerprint(loadPublicKey(*journal));
}

QByteArray loadPublicKey(JournalConnection& connection) {
    const QByteArray publicKey = keysRow(connection, QStringLiteral("public_key")).value(0).toByteArray();
    refuseUnusablePublicKey(publicKey);
    return publicKey;
}

JournalError wrongPassphrase() {
    return JournalError(JournalError::Kind::WrongPassphrase,
                        QStringLiteral("неверный пароль журнала: введите пароль, заданный при создании журнала или "
                                       "при последней смене пароля"));
}

// Too little memory is kept apart from a wrong passphrase, since the passphrase was then never
// tested. DamagedKeys leaves the switch for the return below it, which also gives every path a
// result.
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
