// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The sealing of a journal. Each test gets a random key of its own; the station seals that key to the
// journal's public key and encrypts the test's personal values with it, so one public-key operation per
// test is all a conductor pays to read it. The journal's secret key is kept in the file encrypted with a
// key derived from the conductor's passphrase.

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace journal {

// A buffer of secret bytes in guarded, locked memory, wiped when it goes.
class SecretBytes {
public:
    explicit SecretBytes(std::size_t size);
    ~SecretBytes();
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    unsigned char* data() { return data_; }
    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

// Wipes a passphrase or another secret kept in a QByteArray before it is released.
void wipe(QByteArray& bytes);

struct PwhashLimits {
    std::uint64_t opslimit = 0;
    std::size_t memlimit = 0;
    // What a journal is created with: Argon2id with the library's moderate limits.
    static PwhashLimits moderate();
    // The smallest the library allows: for tests that create many journals, never for a conductor's journal.
    static PwhashLimits minimal();
    bool acceptable() const;
};

// What the file keeps of the key pair: the public key in the clear, the secret key encrypted.
struct StoredKeys {
    QByteArray publicKey;
    QByteArray encryptedSecretKey; // secretbox of the secret key
    QByteArray nonce;
    QByteArray salt;
    PwhashLimits limits;
};

// Makes a new key pair and encrypts its secret key with the passphrase.
StoredKeys makeKeys(const QByteArray& passphrase, PwhashLimits limits);
// The same key pair with its secret key encrypted under another passphrase (a new salt and nonce): what a
// change of passphrase stores, so that every sealed test still opens.
StoredKeys sealSecretKey(const QByteArray& publicKey, const SecretBytes& secretKey, const QByteArray& passphrase,
                         PwhashLimits limits);
// The secret key, or nothing when the passphrase does not open it. Throws JournalError when the stored
// values cannot be keys of a journal at all.
bool openSecretKey(const StoredKeys& keys, const QByteArray& passphrase, SecretBytes& secretKey);

inline constexpr std::size_t TestKeyBytes = 32;

// A random key for one test, and that key sealed to the journal's public key.
SecretBytes makeTestKey();
QByteArray sealTestKey(const SecretBytes& testKey, const QByteArray& publicKey);
// Opens into testKey (TestKeyBytes long). False when the sealed key was not made for this key pair or was changed.
bool openTestKey(const QByteArray& sealed, const QByteArray& publicKey, const SecretBytes& secretKey,
                 SecretBytes& testKey);

// A value encrypted with a test's key: a random nonce followed by the authenticated ciphertext.
QByteArray encryptValue(const QByteArray& plain, const SecretBytes& testKey);
// False when the value was not encrypted with this key or was changed.
bool decryptValue(const QByteArray& sealed, const SecretBytes& testKey, QByteArray& plain);

} // namespace journal
