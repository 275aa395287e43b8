// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Invitations to take a test in a browser. Each is a random token that only its link holds: the journal keeps a hash
// of it, and the codes it is for encrypted with a key of the invitation's own, which is kept three ways: sealed to
// the journal's public key for the conductor, encrypted with a key the token gives, and, once a browser opened it,
// encrypted with a key its session's cookie gives. So the web server reads the codes only while the token or the
// session is presented to it, and the disk holds nothing in the clear. Creating and withdrawing are the conductor's,
// each with its entry in the audit.

#include "journal/Crypto.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace journal {

class JournalReader;

inline constexpr std::size_t InvitationSecretBytes = 32;

// What a secret of a browser's (a token, a session's cookie, its CSRF token) is used for: each use derives its own
// hash or key from it, so that no stored value opens another.
enum class SecretUse { TokenHash, TokenKey, SessionHash, SessionKey, CsrfHash };

// A new random secret, as a link or a cookie carries it: 32 bytes in unpadded base64url (43 characters).
QString newBrowserSecret();
// The bytes of a secret as newBrowserSecret wrote it; nothing for any other text.
std::optional<QByteArray> browserSecretBytes(const QString& text);
// The keyed BLAKE2b hash of the secret for that use (32 bytes); a key for the key uses.
QByteArray derivedHash(const QByteArray& secret, SecretUse use);
SecretBytes derivedKey(const QByteArray& secret, SecretUse use);

// The states an invitation's row holds; expired is read from its end, never stored.
namespace invitation {
inline const QString New = QStringLiteral("new");
inline const QString InProgress = QStringLiteral("in_progress");
inline const QString Done = QStringLiteral("done");
inline const QString Withdrawn = QStringLiteral("withdrawn");
} // namespace invitation

struct InvitationRequest {
    // Self: the subject's code. An observer's: the observer's own code, or empty for the observer to type one or
    // none; the assessed person's code is then assessedCode.
    QString code;
    QString assessedCode;
    bool observer() const { return !assessedCode.isEmpty(); }
    QDateTime expiresAt;
};

struct IssuedInvitation {
    qint64 id = 0;
    QString token;
};

struct ListedInvitation {
    qint64 id = 0;
    QString code;         // empty when it does not open, or for an observer who types it
    QString assessedCode; // empty for a self test
    bool observer() const { return !assessedCode.isEmpty(); }
    QDateTime createdAt;
    QDateTime expiresAt;
    QString state; // as stored
    int nextTopic = 0;
    QString testId;
    bool opened = false; // bound to a browser's session
    bool expired(const QDateTime& now) const { return state == invitation::New && !opened && expiresAt < now; }
};

class Invitations {
public:
    // count new invitations, in one transaction with their entry in the audit.
    static std::vector<IssuedInvitation> create(JournalReader& reader, const InvitationRequest& request, int count);
    // Every invitation, oldest first, its code opened with the journal's secret key.
    static std::vector<ListedInvitation> list(JournalReader& reader);
    // Withdraws an invitation not yet done, with its entry in the audit; false when there is none such.
    static bool withdraw(JournalReader& reader, qint64 id);
};

} // namespace journal
