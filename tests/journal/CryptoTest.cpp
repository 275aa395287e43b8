// SPDX-License-Identifier: GPL-3.0-or-later
// The journal's secret key opened with a passphrase: the key, or which failure it was, told apart as the journal needs
// (a wrong passphrase asks again, damaged keys refuse the file).

#include "journal/Crypto.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace journal;

namespace {

const SecretPassphrase& rightPassphrase() {
    static const SecretPassphrase passphrase(QByteArrayView("correct horse battery staple"));
    return passphrase;
}

TEST(SecretKeyOpening, GivesTheKeyOrTellsAWrongPassphraseFromDamagedKeys) {
    const CryptoResult<StoredKeys> made = makeKeys(rightPassphrase(), PwhashLimits::minimal());
    ASSERT_TRUE(made);
    const CryptoResult<StoredKeys> other = makeKeys(rightPassphrase(), PwhashLimits::minimal());
    ASSERT_TRUE(other);
    struct Case {
        const char* name;
        std::function<void(StoredKeys&)> change;
        QByteArrayView passphrase;
        std::optional<CryptoFailure> failure; // nothing: the key opens
    };
    const std::vector<Case> cases = {
        {"as made", [](StoredKeys&) {}, "correct horse battery staple", std::nullopt},
        {"another passphrase", [](StoredKeys&) {}, "correct horse battery stapler", CryptoFailure::WrongPassphrase},
        {"a salt cut short", [](StoredKeys& keys) { keys.salt.chop(1); }, "correct horse battery staple",
         CryptoFailure::DamagedKeys},
        {"limits no journal has", [](StoredKeys& keys) { keys.limits.opslimit = 0; }, "correct horse battery staple",
         CryptoFailure::DamagedKeys},
        {"the public key of another journal", [&](StoredKeys& keys) { keys.publicKey = other->publicKey; },
         "correct horse battery staple", CryptoFailure::DamagedKeys},
        {"a changed secret key",
         [](StoredKeys& keys) { keys.encryptedSecretKey[0] = char(keys.encryptedSecretKey[0] ^ 1); },
         "correct horse battery staple", CryptoFailure::WrongPassphrase},
    };
    for (const Case& c : cases) {
        StoredKeys keys = *made;
        c.change(keys);
        const CryptoResult<SecretBytes> opened = openSecretKey(keys, SecretPassphrase(c.passphrase));
        EXPECT_EQ(static_cast<bool>(opened), !c.failure) << c.name;
        if (c.failure && !opened) {
            EXPECT_EQ(opened.failure(), *c.failure) << c.name;
        }
    }
}

TEST(SecretKeyOpening, AKeySealedUnderANewPassphraseOpensTheSameTests) {
    const CryptoResult<StoredKeys> made = makeKeys(rightPassphrase(), PwhashLimits::minimal());
    ASSERT_TRUE(made);
    CryptoResult<SecretBytes> secretKey = openSecretKey(*made, rightPassphrase());
    ASSERT_TRUE(secretKey);
    const SecretPassphrase replacement(QByteArrayView("another one"));
    const CryptoResult<StoredKeys> resealed =
        sealSecretKey(made->publicKey, *secretKey, replacement, PwhashLimits::minimal());
    ASSERT_TRUE(resealed);
    EXPECT_EQ(openSecretKey(*resealed, rightPassphrase()).failure(), CryptoFailure::WrongPassphrase);
    CryptoResult<SecretBytes> reopened = openSecretKey(*resealed, replacement);
    ASSERT_TRUE(reopened);

    const SecretBytes testKey = makeTestKey();
    const QByteArray sealedKey = sealTestKey(testKey, made->publicKey);
    const QByteArray sealedValue = encryptValue("Старова", testKey);
    SecretBytes room(TestKeyBytes);
    const OpenedTestKey opened = openTestKey(sealedKey, made->publicKey, *reopened, room);
    ASSERT_TRUE(opened);
    EXPECT_EQ(decryptValue(sealedValue, *opened), QByteArray("Старова"));
    QByteArray changed = sealedValue;
    changed[changed.size() - 1] = char(changed[changed.size() - 1] ^ 1);
    EXPECT_FALSE(decryptValue(changed, *opened));
    EXPECT_FALSE(openTestKey(sealedKey.left(sealedKey.size() - 1), made->publicKey, *reopened, room));
}

} // namespace
