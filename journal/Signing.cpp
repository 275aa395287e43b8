// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/Signing.h"

#include <QStringList>

#include <sodium.h>

#include <new>

namespace journal {

namespace {

const unsigned char* bytes(const QByteArray& array) {
    return reinterpret_cast<const unsigned char*>(array.constData());
}
// The non-const data() detaches the array first, so the library writes into this array's own
// buffer and not one shared with a copy. The pointer holds only until the array is resized.
unsigned char* bytes(QByteArray& array) {
    return reinterpret_cast<unsigned char*>(array.data());
}

// Two hex digits stand for each byte, so the 8-byte digest of stationIdOf gives 16 digits and four
// groups of four. The groups only ease reading; a digest of odd length would end in a shorter
// group.
QString hexGroups(const QByteArray& digest) {
    constexpr qsizetype DigitsPerGroup = 4;
    const QString digits = QString::fromLatin1(digest.toHex());
    QStringList groups;
    for (qsizetype at = 0; at < digits.size(); at += DigitsPerGroup) {
        groups << digits.mid(at, DigitsPerGroup);
    }
    return groups.join(QLatin1Char('-'));
}

// The same seed gives the same pair every time, which signingKeysOf and conductorSigningKeys rely
// on. The caller must pass at least crypto_sign_SEEDBYTES readable bytes, as no length travels
// with the pointer.
SigningKeys keysOfSeed(const unsigned char* seed) {
    SigningKeys keys{QByteArray(SigningPublicKeyBytes, '\0'), SecretBytes(SigningSecretKeyBytes)};
    crypto_sign_seed_keypair(bytes(keys.publicKey), keys.secretKey.data(), seed);
    return keys;
}

} // namespace

SigningKeys makeSigningKeys() {
    SecretBytes seed(crypto_sign_SEEDBYTES);
    randombytes_buf(seed.data(), seed.size());
    return keysOfSeed(seed.data());
}

std::optional<SigningKeys> signingKeysOf(const QByteArray& secretKey) {
    // The size comes first because the code below reads the 32 seed bytes and then the 32 bytes
    // after them without further checks.
    if (secretKey.size() != static_cast<qsizetype>(SigningSecretKeyBytes)) {
        return std::nullopt;
    }
    // Only the first half, the seed, goes into the new pair; the stored second half is then
    // compared with the public key derived from it.
    SigningKeys keys = keysOfSeed(bytes(secretKey));
    // The library's form ends with the public key: one that does not is not a key this program kept.
    if (sodium_memcmp(bytes(secretKey) + crypto_sign_SEEDBYTES, bytes(keys.publicKey), SigningPublicKeyBytes) != 0) {
        return std::nullopt;
    }
    return keys;
}

SigningKeys conductorSigningKeys(const SecretBytes& journalSecretKey) {
    // Changing this text changes the conductor's key of every journal, and signatures already
    // stored would no longer verify. The hash takes it as the message and the journal's secret key
    // as the hash key, without the terminating zero.
    static constexpr char Purpose[] = "VELT.Belbin conductor signing key";
    SecretBytes seed(crypto_sign_SEEDBYTES);
    crypto_generichash(seed.data(), seed.size(), reinterpret_cast<const unsigned char*>(Purpose), sizeof Purpose - 1,
                       journalSecretKey.data(), journalSecretKey.size());
    return keysOfSeed(seed.data());
}

QByteArray signMessage(const QByteArray& message, const SecretBytes& signingSecretKey) {
    QByteArray signature(SignatureBytes, '\0');
    crypto_sign_detached(bytes(signature), nullptr, bytes(message), static_cast<unsigned long long>(message.size()),
                         signingSecretKey.data());
    return signature;
}

bool signatureHolds(const QByteArray& signature, const QByteArray& message, const QByteArray& signingPublicKey) {
    // The library call takes the signature and the key as bare pointers, so both sizes must be
    // settled before it reads them.
    return signature.size() == static_cast<qsizetype>(SignatureBytes) &&
           signingPublicKey.size() == static_cast<qsizetype>(SigningPublicKeyBytes) &&
           crypto_sign_verify_detached(bytes(signature), bytes(message),
                                       static_cast<unsigned long long>(message.size()), bytes(signingPublicKey)) == 0;
}

QByteArray journalId(const QByteArray& journalPublicKey) {
    static constexpr char Purpose[] = "VELT.Belbin journal id";
    QByteArray id(JournalIdBytes, '\0');
    crypto_generichash_state state;
    // The output length enters the BLAKE2b state here, so it must equal the one given to the final
    // call. The hash covers the purpose text followed directly by the public key.
    crypto_generichash_init(&state, nullptr, 0, JournalIdBytes);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(Purpose), sizeof Purpose - 1);
    crypto_generichash_update(&state, bytes(journalPublicKey),
                              static_cast<unsigned long long>(journalPublicKey.size()));
    crypto_generichash_final(&state, bytes(id), JournalIdBytes);
    return id;
}

QString stationIdOf(const QByteArray& signingPublicKey) {
    // Stored station ids are compared with a fresh result of this function, so another length or
    // grouping would make every keyed station fail that comparison.
    constexpr std::size_t IdBytes = 8;
    QByteArray digest(IdBytes, '\0');
    crypto_generichash(bytes(digest), IdBytes, bytes(signingPublicKey),
                       static_cast<unsigned long long>(signingPublicKey.size()), nullptr, 0);
    return hexGroups(digest);
}

QByteArray encryptBound(const QByteArray& plain, const SecretBytes& testKey, const QByteArray& place) {
    constexpr auto NonceBytes = static_cast<qsizetype>(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    // The layout is nonce, ciphertext, tag: 10 bytes of plain text take 24 + 10 + 16 = 50 bytes.
    QByteArray sealed(NonceBytes + plain.size() + static_cast<qsizetype>(crypto_aead_xchacha20poly1305_ietf_ABYTES),
                      '\0');
    // Each call needs a new nonce, since repeating one under the same key breaks the cipher's
    // secrecy and its tag. At 24 bytes, random choice needs no counter.
    randombytes_buf(sealed.data(), NonceBytes);
    // The place is authenticated but not stored in the result, so decryptBound must be given
    // exactly the same bytes again.
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        bytes(sealed) + NonceBytes, nullptr, bytes(plain), static_cast<unsigned long long>(plain.size()), bytes(place),
        static_cast<unsigned long long>(place.size()), nullptr, bytes(sealed), testKey.data());
    return sealed;
}

std::optional<QByteArray> decryptBound(const QByteArray& sealed, const SecretBytes& testKey, const QByteArray& place) {
    constexpr auto NonceBytes = static_cast<qsizetype>(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    constexpr auto TagBytes = static_cast<qsizetype>(crypto_aead_xchacha20poly1305_ietf_ABYTES);
    // Anything under 40 bytes would make the size of the opened buffer negative; exactly 40 is an
    // encrypted empty value.
    if (sealed.size() < NonceBytes + TagBytes || testKey.size() != crypto_aead_xchacha20poly1305_ietf_KEYBYTES) {
        return std::nullopt;
    }
    QByteArray opened(sealed.size() - NonceBytes - TagBytes, '\0');
    // The length passed covers ciphertext and tag: for 50 sealed bytes it is 26, and 10 come out.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(bytes(opened), nullptr, nullptr, bytes(sealed) + NonceBytes,
                                                   static_cast<unsigned long long>(sealed.size() - NonceBytes),
                                                   bytes(place), static_cast<unsigned long long>(place.size()),
                                                   bytes(sealed), testKey.data()) != 0) {
        return std::nullopt;
    }
    return opened;
}

} // namespace journal
