// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The sealing of a journal. Each test gets a random key of its own; the station seals that key to the
// journal's public key and encrypts the test's personal values with it, so one public-key operation per
// test is all a conductor pays to read it. The journal's secret key is kept in the file encrypted with a
// key derived from the conductor's passphrase.

#include "journal/SecretPassphrase.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace journal {

// A buffer of secret bytes in guarded, locked memory, wiped when it goes. Throws std::bad_alloc when no such memory is
// to be had (the library not started included), as any allocation does.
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

// Why a crypto call gave no value.
enum class CryptoFailure {
    NoLibrary,       // the library did not start
    NoMemory,        // not enough memory to derive a key from the passphrase
    WrongPassphrase, // the passphrase does not open the secret key
    DamagedKeys,     // the stored values cannot be the keys of a journal, or they do not belong together
};

// The value of a crypto call, or why there is none.
template <typename Value> class [[nodiscard]] CryptoResult {
public:
    CryptoResult(Value value) : value_(std::move(value)) {}
    CryptoResult(CryptoFailure failure) : failure_(failure) {}

    explicit operator bool() const { return value_.has_value(); }
    Value& operator*() { return *value_; }
    const Value& operator*() const { return *value_; }
    const Value* operator->() const { return &*value_; }
    // Only when there is no value.
    CryptoFailure failure() const { return failure_; }

private:
    std::optional<Value> value_;
    CryptoFailure failure_ = CryptoFailure::NoLibrary;
};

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
CryptoResult<StoredKeys> makeKeys(const SecretPassphrase& passphrase, PwhashLimits limits);
// The same key pair with its secret key encrypted under another passphrase (a new salt and nonce): what a
// change of passphrase stores, so that every sealed test still opens.
CryptoResult<StoredKeys> sealSecretKey(const QByteArray& publicKey, const SecretBytes& secretKey,
                                       const SecretPassphrase& passphrase, PwhashLimits limits);
// The secret key; WrongPassphrase when the passphrase does not open it, DamagedKeys when the stored values cannot be
// keys of a journal at all.
CryptoResult<SecretBytes> openSecretKey(const StoredKeys& keys, const SecretPassphrase& passphrase);

inline constexpr std::size_t TestKeyBytes = 32;

// A random key for one test, and that key sealed to the journal's public key.
SecretBytes makeTestKey();
QByteArray sealTestKey(const SecretBytes& testKey, const QByteArray& publicKey);
// A test's key opened into room (TestKeyBytes long), which the caller keeps for the next test's: locked memory takes
// tens of microseconds to get, and a journal may hold a million tests. Nothing when the sealed key was not made for
// this key pair or was changed.
using OpenedTestKey = std::optional<std::reference_wrapper<const SecretBytes>>;
OpenedTestKey openTestKey(const QByteArray& sealed, const QByteArray& publicKey, const SecretBytes& secretKey,
                          SecretBytes& room);

// A short, readable name of a public key for a person to compare: the first 16 bytes of its BLAKE2b hash in
// eight groups of four hexadecimal digits, "3f2a-91c0-…". The conductor's program prints it, and a station given
// it checks the journal's key against it.
QString keyFingerprint(const QByteArray& publicKey);
// Whether a fingerprint as a person wrote it (any case, spaces or dashes anywhere) names the same key as one
// keyFingerprint gave; an empty one names none.
bool sameFingerprint(const QString& written, const QString& fingerprint);

// A value encrypted with a test's key: a random nonce followed by the authenticated ciphertext.
QByteArray encryptValue(const QByteArray& plain, const SecretBytes& testKey);
// Nothing when the value was not encrypted with this key or was changed.
std::optional<QByteArray> decryptValue(const QByteArray& sealed, const SecretBytes& testKey);

} // namespace journal
