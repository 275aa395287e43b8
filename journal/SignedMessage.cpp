// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/SignedMessage.h"

#include <QStringList>
#include <QtEndian>

#include <sodium.h>

namespace journal {

namespace {

enum class ValueTag : char { Null = 'n', Bytes = 'b', Number = 'i', Text = 't' };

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

// A number as eight bytes, most significant first.
void appendBigEndian(QByteArray& bytes, qint64 number) {
    char encoded[sizeof number];
    qToBigEndian(number, encoded);
    bytes.append(encoded, sizeof number);
}

// A message is built for every step of every test read, a few hundred bytes each: room for most at once.
constexpr qsizetype UsualMessageBytes = 512;

} // namespace

SignedMessage::SignedMessage(const char* kind) {
    bytes_.reserve(UsualMessageBytes);
    append(QByteArrayView("VELT.Belbin/4"));
    append(QByteArrayView(kind));
}

SignedMessage& SignedMessage::add(const QString& name, const QVariant& value) {
    append(name.toUtf8());
    // Each value is its tag and its content, length-prefixed together, written in place.
    if (value.isNull()) {
        appendTagged(static_cast<char>(ValueTag::Null), {});
    } else if (value.typeId() == QMetaType::QByteArray) {
        appendTagged(static_cast<char>(ValueTag::Bytes), value.toByteArray());
    } else if (isWholeNumber(value)) {
        char number[sizeof(qint64)];
        qToBigEndian(value.toLongLong(), number);
        appendTagged(static_cast<char>(ValueTag::Number), QByteArrayView(number, sizeof number));
    } else {
        appendTagged(static_cast<char>(ValueTag::Text), value.toString().toUtf8());
    }
    return *this;
}

SignedMessage& SignedMessage::add(const MessageValues& values) {
    for (const auto& [name, value] : values) {
        add(name, value);
    }
    return *this;
}

QByteArray SignedMessage::hash() const {
    QByteArray digest(MessageHashBytes, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), MessageHashBytes,
                       reinterpret_cast<const unsigned char*>(bytes_.constData()),
                       static_cast<unsigned long long>(bytes_.size()), nullptr, 0);
    return digest;
}

void SignedMessage::append(QByteArrayView part) {
    appendBigEndian(bytes_, part.size());
    bytes_ += part;
}

void SignedMessage::appendTagged(char tag, QByteArrayView content) {
    appendBigEndian(bytes_, content.size() + 1);
    bytes_ += tag;
    bytes_ += content;
}

QByteArray boundPlace(const QByteArray& journalId, const QString& testId, int step, const QString& column) {
    return SignedMessage("value")
        .add(QStringLiteral("journal"), journalId)
        .add(QStringLiteral("test"), testId)
        .add(QStringLiteral("step"), step)
        .add(QStringLiteral("column"), column)
        .bytes();
}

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
