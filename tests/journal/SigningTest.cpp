// SPDX-License-Identifier: GPL-3.0-or-later
// Signatures and bound values hold only for what was signed or sealed, where it was sealed; the conductor's key
// is the one the journal's secret key gives and no other.

#include "journal/Signing.h"
#include "journal/SignedMessage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace journal;

namespace {

// Checks encryption bound to a place, signatures over step messages, and the byte encoding those
// signatures cover. The refusal checks start from a value that was accepted and spoil one input at
// a time, so a failure points at the input that stopped counting. The tests share only this
// journal id, built on the first call from 32 fixed bytes; keys are made inside the tests.
const QByteArray& someJournal() {
    static const QByteArray id = journalId(QByteArray(32, '\x07'));
    return id;
}

TEST(BoundValues, OpenOnlyAtThePlaceTheyWereSealedFor) {
    const SecretBytes key = makeTestKey();
    // A place is made of journal, test, topic number and column; each row below changes one of the
    // four and keeps the other three.
    const QByteArray place = boundPlace(someJournal(), QStringLiteral("t-1"), 3, QStringLiteral("answers"));
    const QByteArray sealed = encryptBound("points", key, place);
    EXPECT_EQ(decryptBound(sealed, key, place), QByteArray("points"));
    struct Case {
        const char* name;
        QByteArray place;
    };
    const std::vector<Case> elsewhere = {
        {"another test", boundPlace(someJournal(), QStringLiteral("t-2"), 3, QStringLiteral("answers"))},
        {"another topic", boundPlace(someJournal(), QStringLiteral("t-1"), 4, QStringLiteral("answers"))},
        {"another column", boundPlace(someJournal(), QStringLiteral("t-1"), 3, QStringLiteral("totals"))},
        {"another journal",
         boundPlace(journalId(QByteArray(32, '\x08')), QStringLiteral("t-1"), 3, QStringLiteral("answers"))},
    };
    for (const Case& c : elsewhere) {
        EXPECT_FALSE(decryptBound(sealed, key, c.place)) << c.name;
    }
    QByteArray flipped = sealed;
    flipped[flipped.size() - 1] = static_cast<char>(flipped.back() ^ 1);
    EXPECT_FALSE(decryptBound(flipped, key, place));
    EXPECT_FALSE(decryptBound(sealed.left(20), key, place));
    // Relies on makeTestKey() giving a different key on each call.
    EXPECT_FALSE(decryptBound(sealed, makeTestKey(), place));
}

TEST(Signatures, HoldForTheSignedMessageAndItsKeyOnly) {
    const SigningKeys station = makeSigningKeys();
    const SignedMessage message =
        stepMessage(someJournal(), QStringLiteral("t-1"), 2, stationIdOf(station.publicKey), 17, QByteArray(32, '\x01'),
                    {{QStringLiteral("answers"), QByteArray("x")}});
    const QByteArray signature = signMessage(message.bytes(), station.secretKey);
    EXPECT_TRUE(signatureHolds(signature, message.bytes(), station.publicKey));
    EXPECT_FALSE(signatureHolds(signature, message.bytes(), makeSigningKeys().publicKey));
    // Tells something only while a signature is longer than 63 bytes; otherwise left(63) would
    // return it whole.
    EXPECT_FALSE(signatureHolds(signature.left(63), message.bytes(), station.publicKey));
    // Differs from the signed message in one number alone, 18 instead of 17, so that number must
    // be part of the signed bytes.
    const SignedMessage nextNumber =
        stepMessage(someJournal(), QStringLiteral("t-1"), 2, stationIdOf(station.publicKey), 18, QByteArray(32, '\x01'),
                    {{QStringLiteral("answers"), QByteArray("x")}});
    EXPECT_FALSE(signatureHolds(signature, nextNumber.bytes(), station.publicKey));
}

TEST(Signatures, AStationKeyKeptAsBytesGivesTheSameKeysBackAndAChangedOneNone) {
    const SigningKeys made = makeSigningKeys();
    const QByteArray kept(reinterpret_cast<const char*>(made.secretKey.data()),
                          static_cast<qsizetype>(made.secretKey.size()));
    const std::optional<SigningKeys> read = signingKeysOf(kept);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->publicKey, made.publicKey);
    QByteArray changed = kept;
    // Byte 40 lies beyond the first 32, so signingKeysOf() has to check the later bytes as well;
    // the last line shows that the first 32 alone are not enough.
    changed[40] = static_cast<char>(changed[40] ^ 1);
    EXPECT_FALSE(signingKeysOf(changed));
    EXPECT_FALSE(signingKeysOf(kept.left(32)));
}

TEST(Signatures, TheConductorsKeyComesFromTheJournalsSecretKeyAlone) {
    SecretBytes secret(32);
    std::fill(secret.data(), secret.data() + secret.size(), 5);
    // A second buffer with equal contents: equal public keys then show that the result depends on
    // the bytes, with nothing random mixed in.
    SecretBytes same(32);
    std::fill(same.data(), same.data() + same.size(), 5);
    SecretBytes other(32);
    std::fill(other.data(), other.data() + other.size(), 6);
    EXPECT_EQ(conductorSigningKeys(secret).publicKey, conductorSigningKeys(same).publicKey);
    EXPECT_NE(conductorSigningKeys(secret).publicKey, conductorSigningKeys(other).publicKey);
}

// Every signature a journal holds is over these bytes: they never change, however they are made.
TEST(SignedMessages, KeepTheirEncodingByteForByte) {
    const QByteArray bytes = SignedMessage("k")
                                 .add({{QStringLiteral("a"), QVariant()},
                                       {QStringLiteral("b"), QByteArray("\x01\x02")},
                                       {QStringLiteral("c"), 258},
                                       {QStringLiteral("d"), QStringLiteral("я")}})
                                 .bytes();
    // One field: its length as eight bytes, highest first, then the content. Only the last length
    // byte is filled in, so the content must stay under 256 bytes; part("k") gives seven zeros,
    // 01, 6B.
    const auto part = [](const QByteArray& content) {
        return QByteArray(7, '\0') + static_cast<char>(content.size()) + content;
    };
    // After the header and the kind, names and values follow in turn, each a field of its own. A
    // value starts with a letter for its type: n null, b bytes, i integer, t UTF-8 text. The
    // integer takes eight bytes, highest first, so 258 ends in 01 02 (1 * 256 + 2). Its size 9 is
    // given outright because the literal would otherwise end at its first zero byte.
    const QByteArray expected = part("VELT.Belbin/4") + part("k") + part("a") + part("n") + part("b") +
                                part("b\x01\x02") + part("c") + part(QByteArray("i\0\0\0\0\0\0\x01\x02", 9)) +
                                part("d") + part("t\xD1\x8F");
    EXPECT_EQ(bytes.toHex(), expected.toHex());
}

TEST(SignedMessages, TellValuesOfDifferentTypesAndBoundariesApart) {
    const auto bytesOf = [](const MessageValues& values) { return SignedMessage("test").add(values).bytes(); };
    // In the last two pairs the names and values, joined without lengths or type letters, would
    // read the same: abc and abcd.
    const std::vector<std::pair<MessageValues, MessageValues>> differing = {
        {{{QStringLiteral("a"), QVariant()}}, {{QStringLiteral("a"), QString()}}},
        {{{QStringLiteral("a"), 5}}, {{QStringLiteral("a"), QStringLiteral("5")}}},
        {{{QStringLiteral("a"), QByteArray("x")}}, {{QStringLiteral("a"), QStringLiteral("x")}}},
        {{{QStringLiteral("a"), QStringLiteral("bc")}}, {{QStringLiteral("ab"), QStringLiteral("c")}}},
        {{{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c"), QStringLiteral("d")}},
         {{QStringLiteral("a"), QStringLiteral("bc")}, {QStringLiteral("d"), QString()}}},
    };
    for (const auto& [one, other] : differing) {
        EXPECT_NE(bytesOf(one), bytesOf(other));
    }
    // An integer read back by either engine's driver, whatever its width, is the number signed.
    EXPECT_EQ(bytesOf({{QStringLiteral("n"), 7}}), bytesOf({{QStringLiteral("n"), qlonglong{7}}}));
}

} // namespace
