// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/SignedMessage.h"

#include <QStringList>
#include <QtEndian>

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace journal {

namespace {

// Builds the exact bytes that are signed, hashed or bound to an encrypted value. A message opens
// with a fixed prefix and its kind; add then puts names and values at the end of one buffer, each
// part headed by an eight-byte length, and bytes or hash gives the result. A value's part also
// begins with one of these tags. The functions further down fix the names and their order for each
// kind of message, so changing a tag, a name or the order makes signatures already stored fail.
enum class ValueTag : char { Null = 'n', Bytes = 'b', Number = 'i', Text = 't' };

// The types listed here all end in the same eight-byte form, so an Int 5 written and a LongLong 5
// read back give equal bytes. A type not listed, bool for one, goes into the message as its text.
bool isWholeNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// A length as the eight bytes it takes, most significant first.
constexpr qsizetype LengthBytes = sizeof(qint64);

// Whether the text is all ASCII, whose UTF-8 is its characters' codes: the names and most values are.
bool plainText(QStringView text) {
    // When this holds, UTF-8 takes one byte per character, so appendText knows the length before
    // encoding anything. Surrogates are above 0x7F and fail it too.
    return std::all_of(text.begin(), text.end(), [](QChar character) { return character.unicode() < 0x80; });
}

// A message is built for every step of every test read, a few hundred bytes each: room for most at once.
constexpr qsizetype UsualMessageBytes = 512;

} // namespace

// Neither opening part has a tag. The kind keeps messages of different purposes apart: the same
// values under "step" and under "value" give different bytes.
SignedMessage::SignedMessage(const char* kind) {
    bytes_.reserve(UsualMessageBytes);
    append({}, QByteArrayView("VELT.Belbin/4"));
    append({}, QByteArrayView(kind));
}

// Adding "step" with 3 appends 29 bytes: the length 4 and the name (12 bytes), then the length 9,
// the tag 'i' and the number's eight bytes (17).
SignedMessage& SignedMessage::add(const QString& name, const QVariant& value) {
    appendText({}, name);
    // Each value is its tag and its content, length-prefixed together, written in place.
    if (value.isNull()) {
        // A null is the length 1 and 'n' alone, an empty text the length 1 and 't', so the two
        // stay distinct.
        append(static_cast<char>(ValueTag::Null), {});
    } else if (value.typeId() == QMetaType::QByteArray) {
        // The type has just been checked, so constData points at a QByteArray and can be read in
        // place without a copy; the QString branch relies on the same.
        append(static_cast<char>(ValueTag::Bytes), *static_cast<const QByteArray*>(value.constData()));
    } else if (isWholeNumber(value)) {
        char number[sizeof(qint64)];
        // A fixed byte order keeps the message the same on every machine.
        qToBigEndian(value.toLongLong(), number);
        append(static_cast<char>(ValueTag::Number), QByteArrayView(number, sizeof number));
    } else if (value.typeId() == QMetaType::QString) {
        appendText(static_cast<char>(ValueTag::Text), *static_cast<const QString*>(value.constData()));
    } else {
        appendText(static_cast<char>(ValueTag::Text), value.toString());
    }
    return *this;
}

// Pairs go in as the vector has them, neither sorted nor checked for repeats, so signer and
// verifier must list the columns in the same order.
SignedMessage& SignedMessage::add(const MessageValues& values) {
    for (const auto& [name, value] : values) {
        add(name, value);
    }
    return *this;
}

QByteArray SignedMessage::hash() const {
    QByteArray digest(MessageHashBytes, '\0');
    // No key is given, so a reader can recompute the hash from the stored values without a secret.
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), MessageHashBytes,
                       reinterpret_cast<const unsigned char*>(bytes_.constData()),
                       static_cast<unsigned long long>(bytes_.size()), nullptr, 0);
    return digest;
}

// The resize may move the buffer, so the pointer holds only until the next call. Callers therefore
// ask once for a whole part.
char* SignedMessage::grow(qsizetype count) {
    const qsizetype end = bytes_.size();
    bytes_.resize(end + count);
    return bytes_.data() + end;
}

// The length counts the tag: 32 bytes tagged 'b' are written as the length 33 and take 41 bytes in
// all.
void SignedMessage::append(std::optional<char> tag, QByteArrayView content) {
    const qsizetype tagged = tag ? 1 : 0;
    char* out = grow(LengthBytes + tagged + content.size());
    qToBigEndian<qint64>(tagged + content.size(), out);
    out += LengthBytes;
    if (tag) {
        *out++ = *tag;
    }
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!content.isEmpty()) {
        std::memcpy(out, content.data(), static_cast<std::size_t>(content.size()));
    }
}

// ASCII text is written straight into the buffer, without a temporary UTF-8 copy. Both paths must
// give identical bytes for the same text, or signatures would depend on the path taken.
void SignedMessage::appendText(std::optional<char> tag, QStringView text) {
    if (!plainText(text)) {
        append(tag, text.toUtf8());
        return;
    }
    const qsizetype tagged = tag ? 1 : 0;
    char* out = grow(LengthBytes + tagged + text.size());
    qToBigEndian<qint64>(tagged + text.size(), out);
    out += LengthBytes;
    if (tag) {
        *out++ = *tag;
    }
    for (const QChar character : text) {
        *out++ = static_cast<char>(character.unicode());
    }
}

QByteArray boundPlace(const QByteArray& journalId, const QString& testId, int step, const QString& column) {
    return TestPlaces(journalId, testId).of(step, column);
}

TestPlaces::TestPlaces(const QByteArray& journalId, const QString& testId) : test_("value") {
    test_.add(QStringLiteral("journal"), journalId).add(QStringLiteral("test"), testId);
}

// Works on a copy of the prefix, so test_ stays as constructed and calls do not affect each other.
QByteArray TestPlaces::of(int step, const QString& column) const {
    SignedMessage place = test_;
    return place.add(QStringLiteral("step"), step).add(QStringLiteral("column"), column).bytes();
}

// The row's columns follow the six fixed values, in the caller's order. The hash of the returned
// message is what the next step takes as previousStepHash.
SignedMessage stepMessage(const QByteArray& journalId, const QString& testId, int step, const QString& stationId,
                          qint64 sequence, const QByteArray& previousStepHash, const MessageValues& row) {
    SignedMessage message("step");
    message.add(QStringLiteral("journal"), journalId)
        .add(QStringLiteral("test"), testId)
        .add(QStringLiteral("step"), step)
        .add(QStringLiteral("station"), stationId)
        .add(QStringLiteral("sequence"), sequence)
        .add(QStringLiteral("previous"), previousStepHash)
        .add(row);
    return message;
}

// The last valid number is signed for an approval too, so a verifier must pass the same value as
// the signer.
SignedMessage stationDecisionMessage(const QByteArray& journalId, const QString& stationId,
                                     const QByteArray& stationKey, const QString& decision, const QString& decidedAt,
                                     qint64 lastValidSequence) {
    SignedMessage message("station decision");
    message.add(QStringLiteral("journal"), journalId)
        .add(QStringLiteral("station"), stationId)
        .add(QStringLiteral("key"), stationKey)
        .add(QStringLiteral("decision"), decision)
        .add(QStringLiteral("at"), decidedAt)
        .add(QStringLiteral("last valid"), lastValidSequence);
    return message;
}

// This order is part of the signed bytes: reordering, adding or dropping a column makes
// acceptances already signed fail.
const QStringList& acceptedTestColumns() {
    static const QStringList columns = {
        QStringLiteral("id"),         QStringLiteral("station"),     QStringLiteral("program_version"),
        QStringLiteral("date_text"),  QStringLiteral("start_text"),  QStringLiteral("started_at"),
        QStringLiteral("sealed_key"), QStringLiteral("code"),        QStringLiteral("surname"),
        QStringLiteral("end_text"),   QStringLiteral("finished_at"), QStringLiteral("duration_s"),
        QStringLiteral("totals"),     QStringLiteral("complete")};
    return columns;
}

const QStringList& acceptedTopicColumns() {
    static const QStringList columns = {QStringLiteral("topic"), QStringLiteral("answered_at"),
                                        QStringLiteral("answers")};
    return columns;
}

// Topic rows are joined with no separator or count of their own, so their order in the vector
// matters as much as the columns' order.
SignedMessage acceptanceMessage(const QByteArray& journalId, const QString& testId, const QString& acceptedAt,
                                const MessageValues& testRow, const std::vector<MessageValues>& topicRows) {
    SignedMessage message("accepted test");
    message.add(QStringLiteral("journal"), journalId)
        .add(QStringLiteral("test"), testId)
        .add(QStringLiteral("at"), acceptedAt)
        .add(testRow);
    for (const MessageValues& topic : topicRows) {
        message.add(topic);
    }
    return message;
}

SignedMessage auditEntryMessage(const QByteArray& journalId, qint64 entry, const QString& at, const QString& action,
                                const QString& details, const QByteArray& previousEntryHash) {
    SignedMessage message("audit entry");
    message.add(QStringLiteral("journal"), journalId)
        .add(QStringLiteral("entry"), entry)
        .add(QStringLiteral("at"), at)
        .add(QStringLiteral("action"), action)
        .add(QStringLiteral("details"), details)
        .add(QStringLiteral("previous"), previousEntryHash);
    return message;
}

} // namespace journal
