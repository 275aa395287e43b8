// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Signatures and authenticated encryption bound to a place in the journal. Every step a station writes is signed
// with a key pair of its own; the conductor's approvals, acceptances and audit entries with a signing key that
// only the journal's secret key (and so only the passphrase) gives.

#include "journal/Crypto.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace journal {

inline constexpr std::size_t SigningPublicKeyBytes = 32;
inline constexpr std::size_t SigningSecretKeyBytes = 64;
inline constexpr std::size_t SignatureBytes = 64;
inline constexpr std::size_t JournalIdBytes = 16;

struct SigningKeys {
    QByteArray publicKey;  // Ed25519, SigningPublicKeyBytes
    SecretBytes secretKey; // Ed25519 in the library's form (seed and public key), SigningSecretKeyBytes
};

// A new random key pair, as a station makes at its first start.
SigningKeys makeSigningKeys();
// The key pair of a secret key kept as it is (SigningSecretKeyBytes); nothing when it is not one.
std::optional<SigningKeys> signingKeysOf(const QByteArray& secretKey);
// The conductor's signing key pair, derived from the journal's secret key: whoever opens the journal with the
// passphrase has it, nobody else can make it, and a change of passphrase keeps it.
SigningKeys conductorSigningKeys(const SecretBytes& journalSecretKey);

QByteArray signMessage(const QByteArray& message, const SecretBytes& signingSecretKey);
// False too for a signature or key of the wrong size.
bool signatureHolds(const QByteArray& signature, const QByteArray& message, const QByteArray& signingPublicKey);

// What names a journal in everything signed or bound to it: derived from its public key, so that a station that
// pinned the key has pinned the id too, and a value taken from one journal into another never opens there.
QByteArray journalId(const QByteArray& journalPublicKey);
// The short id of a station's signing key that the conductor sees and approves by: "3f2a-91c0-77de-0a1b".
QString stationIdOf(const QByteArray& signingPublicKey);

// A value encrypted with a test's key (XChaCha20-Poly1305): a random nonce, then the ciphertext and its tag. The
// associated data names the value's place (boundPlace in SignedMessage.h); opened anywhere else it fails.
QByteArray encryptBound(const QByteArray& plain, const SecretBytes& testKey, const QByteArray& place);
// Nothing when the value was changed, moved or encrypted with another key.
std::optional<QByteArray> decryptBound(const QByteArray& sealed, const SecretBytes& testKey, const QByteArray& place);

} // namespace journal
