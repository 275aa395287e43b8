// SPDX-License-Identifier: GPL-3.0-or-later
// The journal's secret key opened with a passphrase: the key, or which failure it was, told apart as the journal needs
// (a wrong passphrase asks again, damaged keys refuse the file).

#include "journal/Crypto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

using namespace journal;

namespace {

// The first tests make key pairs, damage or reseal them and check what openSecretKey answers,
// following one key down to a single encrypted value. The rest fill SecretBytes of several sizes
// with known bytes and look for those bytes after release, across threads and after moves. The
// passphrase is shared through a local static, built on first use and kept until the program ends.
const SecretPassphrase& rightPassphrase() {
    static const SecretPassphrase passphrase(QByteArrayView("correct horse battery staple"));
    return passphrase;
}

TEST(SecretKeyOpening, GivesTheKeyOrTellsAWrongPassphraseFromDamagedKeys) {
    const CryptoResult<StoredKeys> made = makeKeys(rightPassphrase(), PwhashLimits::minimal());
    ASSERT_TRUE(made);
    // A second pair under the same passphrase supplies a public key that is valid in itself but
    // does not belong to the first secret key.
    const CryptoResult<StoredKeys> other = makeKeys(rightPassphrase(), PwhashLimits::minimal());
    ASSERT_TRUE(other);
    struct Case {
        const char* name;
        std::function<void(StoredKeys&)> change;
        QByteArrayView passphrase;
        std::optional<CryptoFailure> failure; // nothing: the key opens
    };
    // The passphrase is right in the last two cases, yet their answers differ: a foreign public
    // key is reported as damage, while a flipped bit in the encrypted key looks the same as a
    // wrong passphrase.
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
        // Each case alters a fresh copy, so no damage carries over into the next.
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
    // Resealing changes only how the secret key is locked. The public key stays the same, so
    // whatever was sealed to it can still be opened.
    const CryptoResult<StoredKeys> resealed =
        sealSecretKey(made->publicKey, *secretKey, replacement, PwhashLimits::minimal());
    ASSERT_TRUE(resealed);
    EXPECT_EQ(openSecretKey(*resealed, rightPassphrase()).failure(), CryptoFailure::WrongPassphrase);
    CryptoResult<SecretBytes> reopened = openSecretKey(*resealed, replacement);
    ASSERT_TRUE(reopened);

    const SecretBytes testKey = makeTestKey();
    // Sealing needs the public key alone; opening below also needs the secret key, here the one
    // recovered with the new passphrase.
    const QByteArray sealedKey = sealTestKey(testKey, made->publicKey);
    const QByteArray sealedValue = encryptValue("Старова", testKey);
    SecretBytes room(TestKeyBytes);
    const OpenedTestKey opened = openTestKey(sealedKey, made->publicKey, *reopened, room);
    ASSERT_TRUE(opened);
    EXPECT_EQ(decryptValue(sealedValue, *opened), QByteArray("Старова"));
    QByteArray changed = sealedValue;
    // Flipping one bit keeps the length, so the change can be noticed only by a check of the
    // content.
    changed[changed.size() - 1] = char(changed[changed.size() - 1] ^ 1);
    EXPECT_FALSE(decryptValue(changed, *opened));
    EXPECT_FALSE(openTestKey(sealedKey.left(sealedKey.size() - 1), made->publicKey, *reopened, room));
}

// Every size a secret takes, small ones sharing locked blocks and larger ones in guarded memory of their own.
const std::vector<std::size_t> secretSizes = {1, 32, 64, 65, 4096};

bool holdsOnly(const SecretBytes& secret, unsigned char value) {
    return std::all_of(secret.data(), secret.data() + secret.size(), [&](unsigned char byte) { return byte == value; });
}

TEST(SecretMemory, ARoomTakenAgainNeverHoldsTheSecretLeftInIt) {
    constexpr int Many = 1100; // more than one block of shared room
    const unsigned char left = 0xa5;
    for (const std::size_t size : secretSizes) {
        {
            // The inner scope releases all 1100 secrets before any new one is taken, so that the
            // new ones can land in the room just given up.
            std::vector<SecretBytes> gone;
            for (int i = 0; i < Many; ++i) {
                std::fill_n(gone.emplace_back(size).data(), size, left);
            }
        }
        // The new secrets are all held until the size is done, so each needs room of its own and
        // more of the released room is looked at.
        std::vector<SecretBytes> taken;
        for (int i = 0; i < Many; ++i) {
            const SecretBytes& secret = taken.emplace_back(size);
            ASSERT_EQ(secret.size(), size);
            ASSERT_FALSE(std::find(secret.data(), secret.data() + size, left) != secret.data() + size)
                << "size " << size << ", secret " << i;
        }
    }
}

TEST(SecretMemory, SecretsTakenOnManyThreadsAtOnceNeverShareRoom) {
    constexpr int Threads = 8;
    constexpr int Rounds = 300;
    std::vector<int> overwritten(Threads, 0);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < Threads; ++thread) {
        threads.emplace_back([&, thread] {
            // The marks run from 1 to 8, so a write by another thread shows, and so does room
            // wiped to zero while still held.
            const auto mark = static_cast<unsigned char>(thread + 1);
            for (int round = 0; round < Rounds; ++round) {
                std::vector<SecretBytes> held;
                for (const std::size_t size : secretSizes) {
                    std::fill_n(held.emplace_back(size).data(), size, mark);
                }
                // Yielding between filling and checking gives the other threads a chance to take
                // room while these secrets are held.
                std::this_thread::yield();
                // Each thread adds only to its own element, so no lock is needed; the counts are
                // read after every thread has been joined.
                overwritten[static_cast<std::size_t>(thread)] += static_cast<int>(std::count_if(
                    held.begin(), held.end(), [&](const SecretBytes& secret) { return !holdsOnly(secret, mark); }));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(overwritten, std::vector<int>(Threads, 0));
}

TEST(SecretMemory, AMovedSecretKeepsItsBytesAndRoom) {
    for (const std::size_t size : secretSizes) {
        SecretBytes first(size);
        std::fill_n(first.data(), size, 0x11);
        SecretBytes second(size);
        std::fill_n(second.data(), size, 0x22);
        // The address is noted before the moves. Finding it again in second shows that the room
        // itself was handed on, not copied, and that second gave up its own room with the 0x22
        // bytes.
        const unsigned char* room = first.data();
        SecretBytes moved(std::move(first));
        second = std::move(moved);
        EXPECT_EQ(second.data(), room) << size;
        EXPECT_TRUE(holdsOnly(second, 0x11)) << size;
    }
}

} // namespace
