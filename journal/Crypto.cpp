// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/Crypto.h"

#include <QStringList>

#include <sodium.h>

#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace journal {

namespace {

// Starts the library once; every later call only looks.
bool sodiumStarted() {
    return sodium_init() >= 0;
}

const unsigned char* bytes(const QByteArray& array) {
    return reinterpret_cast<const unsigned char*>(array.constData());
}
unsigned char* bytes(QByteArray& array) {
    return reinterpret_cast<unsigned char*>(array.data());
}

QByteArray randomBytes(std::size_t size) {
    QByteArray result(static_cast<qsizetype>(size), '\0');
    randombytes_buf(result.data(), size);
    return result;
}

// Argon2 fails only when it cannot have the memory the limits ask for.
CryptoResult<SecretBytes> deriveKey(const SecretPassphrase& passphrase, const QByteArray& salt, PwhashLimits limits) {
    SecretBytes key(crypto_secretbox_KEYBYTES);
    const QByteArrayView typed = passphrase.bytes();
    if (crypto_pwhash(key.data(), key.size(), typed.data(), static_cast<unsigned long long>(typed.size()), bytes(salt),
                      limits.opslimit, limits.memlimit, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return CryptoFailure::NoMemory;
    }
    return key;
}

bool storedKeysFit(const StoredKeys& keys) {
    return keys.publicKey.size() == crypto_box_PUBLICKEYBYTES && keys.salt.size() == crypto_pwhash_SALTBYTES &&
           keys.nonce.size() == crypto_secretbox_NONCEBYTES &&
           keys.encryptedSecretKey.size() == crypto_secretbox_MACBYTES + crypto_box_SECRETKEYBYTES &&
           keys.limits.acceptable();
}

QString hexDigitsOf(const QString& fingerprint) {
    QString digits;
    for (const QChar character : fingerprint) {
        if (character != QLatin1Char('-') && !character.isSpace()) {
            digits += character.toLower();
        }
    }
    return digits;
}

// Room for the small secrets (keys, seeds), which a server takes and leaves several of per request. Guarded memory
// of their own would cost each an mmap, two mprotect and an munmap, which the kernel serialises over the process's
// threads and which flush every core's TLB; so they share locked, guarded blocks taken once and kept, and each slot
// is wiped the moment its secret goes.
class LockedSlots {
public:
    static constexpr std::size_t SlotBytes = 64;

    // Nothing when no locked memory is to be had.
    unsigned char* take() {
        const std::lock_guard lock(mutex_);
        if (free_.empty() && !addBlock()) {
            return nullptr;
        }
        unsigned char* slot = free_.back();
        free_.pop_back();
        return slot;
    }

    void give(unsigned char* slot) {
        sodium_memzero(slot, SlotBytes);
        const std::lock_guard lock(mutex_);
        free_.push_back(slot);
    }

private:
    static constexpr std::size_t SlotsPerBlock = 1024;

    bool addBlock() {
        // Room for every slot at once, so that giving one back never allocates.
        free_.reserve(slots_ + SlotsPerBlock);
        auto* block = static_cast<unsigned char*>(sodium_malloc(SlotBytes * SlotsPerBlock));
        if (block == nullptr) {
            return false;
        }
        slots_ += SlotsPerBlock;
        for (std::size_t slot = SlotsPerBlock; slot > 0; --slot) {
            free_.push_back(block + (slot - 1) * SlotBytes);
        }
        return true;
    }

    std::mutex mutex_;
    std::vector<unsigned char*> free_;
    std::size_t slots_ = 0;
};

// Never destroyed: a secret kept in a static outlives every other static.
LockedSlots& lockedSlots() {
    static auto* slots = new LockedSlots;
    return *slots;
}

} // namespace

SecretBytes::SecretBytes(std::size_t size) : size_(size) {
    if (sodiumStarted()) {
        data_ =
            size <= LockedSlots::SlotBytes ? lockedSlots().take() : static_cast<unsigned char*>(sodium_malloc(size));
    }
    if (data_ == nullptr) {
        throw std::bad_alloc();
    }
}

SecretBytes::~SecretBytes() {
    if (data_ == nullptr) {
        return;
    }
    if (size_ <= LockedSlots::SlotBytes) {
        lockedSlots().give(data_);
    } else {
        sodium_free(data_);
    }
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
}

PwhashLimits PwhashLimits::moderate() {
    return {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE};
}

PwhashLimits PwhashLimits::minimal() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

bool PwhashLimits::acceptable() const {
    return opslimit >= crypto_pwhash_OPSLIMIT_MIN && opslimit <= crypto_pwhash_OPSLIMIT_MAX &&
           memlimit >= crypto_pwhash_MEMLIMIT_MIN && memlimit <= crypto_pwhash_MEMLIMIT_MODERATE * 4;
}

CryptoResult<StoredKeys> makeKeys(const SecretPassphrase& passphrase, PwhashLimits limits) {
    if (!sodiumStarted()) {
        return CryptoFailure::NoLibrary;
    }
    QByteArray publicKey(crypto_box_PUBLICKEYBYTES, '\0');
    SecretBytes secretKey(crypto_box_SECRETKEYBYTES);
    crypto_box_keypair(bytes(publicKey), secretKey.data());
    return sealSecretKey(publicKey, secretKey, passphrase, limits);
}

CryptoResult<StoredKeys> sealSecretKey(const QByteArray& publicKey, const SecretBytes& secretKey,
                                       const SecretPassphrase& passphrase, PwhashLimits limits) {
    if (!sodiumStarted()) {
        return CryptoFailure::NoLibrary;
    }
    StoredKeys keys;
    keys.limits = limits;
    keys.salt = randomBytes(crypto_pwhash_SALTBYTES);
    keys.nonce = randomBytes(crypto_secretbox_NONCEBYTES);
    keys.publicKey = publicKey;
    const CryptoResult<SecretBytes> key = deriveKey(passphrase, keys.salt, limits);
    if (!key) {
        return key.failure();
    }
    keys.encryptedSecretKey = QByteArray(static_cast<qsizetype>(crypto_secretbox_MACBYTES + secretKey.size()), '\0');
    crypto_secretbox_easy(bytes(keys.encryptedSecretKey), secretKey.data(), secretKey.size(), bytes(keys.nonce),
                          key->data());
    return keys;
}

CryptoResult<SecretBytes> openSecretKey(const StoredKeys& keys, const SecretPassphrase& passphrase) {
    if (!sodiumStarted()) {
        return CryptoFailure::NoLibrary;
    }
    if (!storedKeysFit(keys)) {
        return CryptoFailure::DamagedKeys;
    }
    const CryptoResult<SecretBytes> key = deriveKey(passphrase, keys.salt, keys.limits);
    if (!key) {
        return key.failure();
    }
    SecretBytes opened(crypto_box_SECRETKEYBYTES);
    if (crypto_secretbox_open_easy(opened.data(), bytes(keys.encryptedSecretKey),
                                   static_cast<unsigned long long>(keys.encryptedSecretKey.size()), bytes(keys.nonce),
                                   key->data()) != 0) {
        return CryptoFailure::WrongPassphrase;
    }
    // A secret key that does not belong to the stored public key means the file was put together from pieces.
    unsigned char derivedPublic[crypto_box_PUBLICKEYBYTES];
    crypto_scalarmult_base(derivedPublic, opened.data());
    if (sodium_memcmp(derivedPublic, bytes(keys.publicKey), crypto_box_PUBLICKEYBYTES) != 0) {
        return CryptoFailure::DamagedKeys;
    }
    return opened;
}

SecretBytes makeTestKey() {
    SecretBytes key(TestKeyBytes);
    crypto_secretbox_keygen(key.data());
    return key;
}

QByteArray sealTestKey(const SecretBytes& testKey, const QByteArray& publicKey) {
    QByteArray sealed(static_cast<qsizetype>(crypto_box_SEALBYTES + testKey.size()), '\0');
    crypto_box_seal(bytes(sealed), testKey.data(), testKey.size(), bytes(publicKey));
    return sealed;
}

OpenedTestKey openTestKey(const QByteArray& sealed, const QByteArray& publicKey, const SecretBytes& secretKey,
                          SecretBytes& room) {
    if (sealed.size() != static_cast<qsizetype>(crypto_box_SEALBYTES + TestKeyBytes) ||
        publicKey.size() != crypto_box_PUBLICKEYBYTES || room.size() != TestKeyBytes ||
        crypto_box_seal_open(room.data(), bytes(sealed), static_cast<unsigned long long>(sealed.size()),
                             bytes(publicKey), secretKey.data()) != 0) {
        return std::nullopt;
    }
    return std::cref(room);
}

QString keyFingerprint(const QByteArray& publicKey) {
    constexpr std::size_t FingerprintBytes = 16;
    constexpr qsizetype DigitsPerGroup = 4;
    QByteArray hash(static_cast<qsizetype>(FingerprintBytes), '\0');
    crypto_generichash(bytes(hash), FingerprintBytes, bytes(publicKey),
                       static_cast<unsigned long long>(publicKey.size()), nullptr, 0);
    const QString digits = QString::fromLatin1(hash.toHex());
    QStringList groups;
    for (qsizetype at = 0; at < digits.size(); at += DigitsPerGroup) {
        groups << digits.mid(at, DigitsPerGroup);
    }
    return groups.join(QLatin1Char('-'));
}

bool sameFingerprint(const QString& written, const QString& fingerprint) {
    const QString digits = hexDigitsOf(written);
    return !digits.isEmpty() && digits == hexDigitsOf(fingerprint);
}

QByteArray encryptValue(const QByteArray& plain, const SecretBytes& testKey) {
    QByteArray sealed = randomBytes(crypto_secretbox_NONCEBYTES);
    sealed.resize(static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size());
    crypto_secretbox_easy(bytes(sealed) + crypto_secretbox_NONCEBYTES, bytes(plain),
                          static_cast<unsigned long long>(plain.size()), bytes(sealed), testKey.data());
    return sealed;
}

std::optional<QByteArray> decryptValue(const QByteArray& sealed, const SecretBytes& testKey) {
    const auto overhead = static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    if (sealed.size() < overhead) {
        return std::nullopt;
    }
    QByteArray opened(sealed.size() - overhead, '\0');
    if (crypto_secretbox_open_easy(bytes(opened), bytes(sealed) + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(sealed.size() - crypto_secretbox_NONCEBYTES),
                                   bytes(sealed), testKey.data()) != 0) {
        return std::nullopt;
    }
    return opened;
}

} // namespace journal
