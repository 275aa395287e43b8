// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/Payload.h"

#include <QCborArray>
#include <QCborValue>

namespace journal {

namespace {

// The length is not written apart from the array, so readInts can compare it with N when reading
// back.
template <std::size_t N> QCborArray intArray(const std::array<int, N>& values) {
    QCborArray array;
    for (const int value : values) {
        array.append(value);
    }
    return array;
}

// Takes exactly N integers, neither more nor fewer. The values are filled as they are read, so
// after false the first ones may already be overwritten and the caller must not use them.
template <std::size_t N> bool readInts(const QCborValue& value, std::array<int, N>& values) {
    const QCborArray array = value.toArray();
    if (!value.isArray() || array.size() != static_cast<qsizetype>(N)) {
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        const QCborValue item = array.at(static_cast<qsizetype>(i));
        if (!item.isInteger()) {
            return false;
        }
        values[i] = static_cast<int>(item.toInteger());
    }
    return true;
}

// On failure ok is false and the result is not to be used. A valid CBOR value that is not an array
// also counts as a failure.
QCborArray parse(const QByteArray& bytes, bool& ok) {
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    ok = error.error == QCborError::NoError && value.isArray();
    return value.toArray();
}

// The answers exactly as encodeAnswers writes those of a station's page: an array of the eight points (each below 24,
// one byte) and of the eight struck rows. Read byte by byte, as a list of a hundred thousand tests reads seven of
// them for each; anything else, valid or not, is left to the general reading (false).
bool readStationAnswers(const QByteArray& bytes, questionnaire::TopicPoints& points,
                        questionnaire::StruckRows& struck) {
    constexpr char ArrayOfTwo = '\x82';
    constexpr char ArrayOfEight = '\x88';
    constexpr unsigned char LargestOneByteInteger = 0x17;
    constexpr char False = '\xf4';
    constexpr char True = '\xf5';
    // Three header bytes and one byte for each value. With eight points and eight rows that is 19:
    // headers at 0, 1 and 10, points at 2 to 9, rows at 11 to 18. The size is compared first,
    // which keeps the indexing below within the bytes.
    const qsizetype size = 3 + static_cast<qsizetype>(points.size() + struck.size());
    if (bytes.size() != size || bytes[0] != ArrayOfTwo || bytes[1] != ArrayOfEight ||
        bytes[2 + static_cast<qsizetype>(points.size())] != ArrayOfEight) {
        return false;
    }
    questionnaire::TopicPoints readPoints{};
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Where char is signed, a byte from 0x80 up would be negative and pass the comparison
        // below, hence the unsigned type.
        const auto point = static_cast<unsigned char>(bytes[2 + static_cast<qsizetype>(i)]);
        if (point > LargestOneByteInteger) {
            return false;
        }
        readPoints[i] = point;
    }
    questionnaire::StruckRows readStruck{};
    for (std::size_t i = 0; i < struck.size(); ++i) {
        const char row = bytes[3 + static_cast<qsizetype>(points.size() + i)];
        if (row != False && row != True) {
            return false;
        }
        readStruck[i] = row == True;
    }
    // Handed over only when every byte has been accepted, so a refusal leaves the caller's values
    // as they were for the general reading.
    points = readPoints;
    struck = readStruck;
    return true;
}

} // namespace

QByteArray encodeAnswers(const questionnaire::TopicPoints& points, const questionnaire::StruckRows& struck) {
    QCborArray struckArray;
    for (const bool row : struck) {
        struckArray.append(row);
    }
    return QCborValue(QCborArray{intArray(points), struckArray}).toCbor();
}

bool decodeAnswers(const QByteArray& bytes, questionnaire::TopicPoints& points, questionnaire::StruckRows& struck) {
    // A false here is no error yet: points of 24 or more take two bytes or more in CBOR, so such
    // answers are valid but longer than this reading accepts.
    if (readStationAnswers(bytes, points, struck)) {
        return true;
    }
    bool ok = false;
    const QCborArray answers = parse(bytes, ok);
    // At least two elements, not exactly two: an array of three is read by its first two and the
    // rest is ignored.
    if (!ok || answers.size() < 2 || !readInts(answers.at(0), points)) {
        return false;
    }
    // toArray gives an empty array for a value of another type, so the size check refuses that as
    // well.
    const QCborArray struckArray = answers.at(1).toArray();
    if (struckArray.size() != static_cast<qsizetype>(struck.size())) {
        return false;
    }
    for (std::size_t i = 0; i < struck.size(); ++i) {
        const QCborValue row = struckArray.at(static_cast<qsizetype>(i));
        if (!row.isBool()) {
            return false;
        }
        struck[i] = row.toBool();
    }
    return true;
}

QByteArray encodeTotals(const questionnaire::RoleScores& totals) {
    return QCborValue(intArray(totals)).toCbor();
}

bool decodeTotals(const QByteArray& bytes, questionnaire::RoleScores& totals) {
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    // The parser's error is looked at first, so bytes that are not CBOR leave totals untouched.
    return error.error == QCborError::NoError && readInts(value, totals);
}

} // namespace journal
