// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/Invitations.h"

#include "journal/AuditLog.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalError.h"
#include "journal/JournalReader.h"
#include "journal/Timestamp.h"

#include <sodium.h>

#include <cstring>

namespace journal {

namespace {

// Turns one random browser secret into separate hashes and keys, and issues, lists and withdraws
// the invitations built on them. A new invitation's token goes back to the caller, while its row
// gets the token's hash and a fresh key locked both by the token and by the journal's public key.
// Listing goes the other way, opening that key with the journal's secret key to read the codes.
// Both changes check version and writability first, then write rows and audit entry in one
// transaction.
constexpr auto Base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
constexpr qsizetype SecretTextCharacters = 43;

// The key of each use of a browser's secret: a hash of another use can never be mistaken for this one's.
const char* purposeOf(SecretUse use) {
    // These strings are part of the stored format: with one changed, hashes already in the journal
    // no longer match and keys encrypted under it no longer open.
    switch (use) {
    case SecretUse::TokenHash:
        return "VELT invitation token hash";
    case SecretUse::TokenKey:
        return "VELT invitation token key";
    case SecretUse::SessionHash:
        return "VELT browser session hash";
    case SecretUse::SessionKey:
        return "VELT browser session key";
    case SecretUse::CsrfHash:
        return "VELT browser csrf hash";
    }
    return "";
}

// The purpose is BLAKE2b's key and the secret its message. The purposes, 22 to 26 bytes long, fit
// the 16 to 64 bytes libsodium sets for a key. out must have room for InvitationSecretBytes.
void hashInto(unsigned char* out, const QByteArray& secret, SecretUse use) {
    const char* purpose = purposeOf(use);
    crypto_generichash(out, InvitationSecretBytes, reinterpret_cast<const unsigned char*>(secret.constData()),
                       static_cast<unsigned long long>(secret.size()), reinterpret_cast<const unsigned char*>(purpose),
                       std::strlen(purpose));
}

void refuseUnwritable(const JournalConnection& connection) {
    if (!connection.writable()) {
        throw JournalError(JournalError::Kind::WriteFailed,
                           QStringLiteral("приглашения не изменить: %1").arg(connection.readOnlyReason()));
    }
}

// For changes only: list answers an older journal with an empty list instead.
void refuseWithoutInvitations(JournalReader& reader) {
    if (reader.schemaVersion() < FirstVersionWithInvitations) {
        throw JournalError(JournalError::Kind::OlderVersion,
                           QStringLiteral("журнал старой версии и не хранит приглашений: откройте его в программе "
                                          "проводящего с паролем журнала для записи, и она его обновит"));
    }
}

QByteArray plainBytes(const SecretBytes& key) {
    return QByteArray(reinterpret_cast<const char*>(key.data()), static_cast<qsizetype>(key.size()));
}

// A null that still carries the byte array type, so the column is bound as NULL and not as an
// empty value.
QVariant noBytes() {
    return QVariant(QMetaType(QMetaType::QByteArray));
}

} // namespace

QString newBrowserSecret() {
    QByteArray secret(InvitationSecretBytes, '\0');
    randombytes_buf(secret.data(), InvitationSecretBytes);
    return QString::fromLatin1(secret.toBase64(Base64Url));
}

std::optional<QByteArray> browserSecretBytes(const QString& text) {
    if (text.size() != SecretTextCharacters) {
        return std::nullopt;
    }
    // Without the abort flag Qt skips characters outside the alphabet. One beyond Latin-1 becomes
    // a question mark here, which the alphabet lacks, so it is refused too.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), Base64Url | QByteArray::AbortOnBase64DecodingErrors);
    // Encoding again leaves each secret one spelling. 43 characters carry 258 bits for 256, so the
    // last has two spare bits: endings A, B, C and D can all decode to the same bytes, and only A
    // comes back.
    if (!decoded || decoded.decoded.size() != static_cast<qsizetype>(InvitationSecretBytes) ||
        QString::fromLatin1(decoded.decoded.toBase64(Base64Url)) != text) {
        return std::nullopt;
    }
    return decoded.decoded;
}

// No salt goes in, so the same secret and use give the same hash each time, and a row can be found
// by it.
QByteArray derivedHash(const QByteArray& secret, SecretUse use) {
    QByteArray hash(InvitationSecretBytes, '\0');
    hashInto(reinterpret_cast<unsigned char*>(hash.data()), secret, use);
    return hash;
}

SecretBytes derivedKey(const QByteArray& secret, SecretUse use) {
    SecretBytes key(InvitationSecretBytes);
    hashInto(key.data(), secret, use);
    return key;
}

std::vector<IssuedInvitation> Invitations::create(JournalReader& reader, const InvitationRequest& request, int count) {
    refuseWithoutInvitations(reader);
    JournalConnection& connection = *reader.connection_;
    refuseUnwritable(connection);
    const AuditSigner signer = AuditSigner::of(reader);
    std::vector<IssuedInvitation> issued;
    connection.inTransaction([&] {
        // Starts from nothing on each run of this body, so that tokens of a run that was undone
        // are not returned.
        issued.clear();
        JournalRows last = connection.select(QStringLiteral("SELECT max(id) FROM invitations"));
        // max(id) of an empty table is one row holding NULL, which reads as 0, so the first id is
        // 1. After 7, three invitations get 8, 9 and 10.
        qint64 id = last.next() ? last.value(0).toLongLong() : 0;
        QStringList ids;
        for (int made = 0; made < count; ++made) {
            IssuedInvitation invitation{++id, newBrowserSecret()};
            // Safe to dereference, since newBrowserSecret writes exactly the form that
            // browserSecretBytes accepts.
            const QByteArray token = *browserSecretBytes(invitation.token);
            const SecretBytes key = makeTestKey();
            // The same key is stored twice: sealed_key is what list opens, token_key opens only
            // with the token. Both codes are encrypted under that key. For a self test
            // subject_code is NULL, which list turns into an empty assessedCode.
            connection.run(QStringLiteral("INSERT INTO invitations (id, token_hash, kind, sealed_key, token_key, code, "
                                          "subject_code, created_at, expires_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {invitation.id, derivedHash(token, SecretUse::TokenHash),
                            request.observer() ? QStringLiteral("observer") : QStringLiteral("self"),
                            sealTestKey(key, reader.publicKey_),
                            encryptValue(plainBytes(key), derivedKey(token, SecretUse::TokenKey)),
                            encryptValue(request.code.toUtf8(), key),
                            request.observer() ? QVariant(encryptValue(request.assessedCode.toUtf8(), key)) : noBytes(),
                            isoWithOffset(QDateTime::currentDateTime()), isoWithOffset(request.expiresAt)});
            ids << QString::number(invitation.id);
            issued.push_back(std::move(invitation));
        }
        // Inside the transaction, so neither the invitations nor their audit entry is kept without
        // the other. The entry names ids, never tokens or codes.
        AuditLog::append(connection, signer, audit::CreateInvitations,
                         QStringLiteral("приглашения: %1 (%2)")
                             .arg(namedIds(ids),
                                  request.observer() ? QStringLiteral("наблюдателям") : QStringLiteral("самооценка")));
    });
    return issued;
}

std::vector<ListedInvitation> Invitations::list(JournalReader& reader) {
    std::vector<ListedInvitation> listed;
    if (reader.schemaVersion() < FirstVersionWithInvitations) {
        return listed;
    }
    // The values below are read by position, so a change to this column order must be made there
    // too. Of the session's hash only its presence is asked for.
    JournalRows rows = reader.connection_->select(
        QStringLiteral("SELECT id, kind, sealed_key, code, subject_code, created_at, expires_at, state, next_topic, "
                       "test_id, session_hash IS NOT NULL FROM invitations ORDER BY id"));
    SecretBytes room(TestKeyBytes);
    while (rows.next()) {
        ListedInvitation invitation;
        invitation.id = rows.value(0).toLongLong();
        const OpenedTestKey key = openTestKey(rows.value(2).toByteArray(), reader.publicKey_, reader.secretKey_, room);
        // A code that is NULL or does not decrypt, or whose key does not open, becomes an empty
        // string, so one unreadable row does not stop the list.
        const auto opened = [&](int column) {
            const std::optional<QByteArray> value = key && !rows.value(column).isNull()
                                                        ? decryptValue(rows.value(column).toByteArray(), *key)
                                                        : std::nullopt;
            return value ? QString::fromUtf8(*value) : QString();
        };
        invitation.code = opened(3);
        invitation.assessedCode = opened(4);
        invitation.createdAt = parseIsoWithOffset(rows.value(5).toString());
        invitation.expiresAt = parseIsoWithOffset(rows.value(6).toString());
        invitation.state = rows.value(7).toString();
        invitation.nextTopic = rows.value(8).toInt();
        invitation.testId = rows.value(9).toString();
        invitation.opened = rows.value(10).toBool();
        listed.push_back(std::move(invitation));
    }
    return listed;
}

bool Invitations::withdraw(JournalReader& reader, qint64 id) {
    refuseWithoutInvitations(reader);
    JournalConnection& connection = *reader.connection_;
    refuseUnwritable(connection);
    const AuditSigner signer = AuditSigner::of(reader);
    bool withdrawn = false;
    connection.inTransaction([&] {
        // The state is tested and changed in one statement, so a test finished meanwhile is not
        // overwritten. A done, withdrawn or unknown id changes no row and gives false. Clearing
        // session_key and test_key takes away the copies stored there, while sealed_key stays, so
        // list can still show the codes.
        withdrawn = connection
                        .run(QStringLiteral("UPDATE invitations SET state = 'withdrawn', session_key = NULL, "
                                            "test_key = NULL WHERE id = ? AND state IN ('new', 'in_progress')"),
                             {id})
                        .numRowsAffected() > 0;
        // Withdrawing the same invitation twice leaves one audit entry, as the second call changes
        // nothing.
        if (withdrawn) {
            AuditLog::append(connection, signer, audit::WithdrawInvitation, QStringLiteral("приглашение %1").arg(id));
        }
    });
    return withdrawn;
}

} // namespace journal
