// SPDX-License-Identifier: GPL-3.0-or-later
// The answers of a topic as bytes and back: what a station writes, other valid encodings of the same values, and
// bytes that are no answers.

#include "journal/Payload.h"

#include <gtest/gtest.h>

namespace {

using journal::decodeAnswers;
using journal::encodeAnswers;

struct Answers {
    questionnaire::TopicPoints points{};
    questionnaire::StruckRows struck{};
};

Answers decoded(const QByteArray& bytes, bool& ok) {
    Answers answers;
    ok = decodeAnswers(bytes, answers.points, answers.struck);
    return answers;
}

TEST(AnswerBytes, WhatAStationWritesIsReadBack) {
    const std::vector<Answers> written = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, {false, false, false, false, false, false, false, false}},
        {{10, 0, 0, 0, 0, 0, 0, 0}, {false, true, true, true, true, true, true, true}},
        {{1, 2, 3, 4, 0, 0, 0, 0}, {false, false, false, false, true, false, true, false}},
        // Beyond what a page gives, but still answers as bytes: an integer of two bytes, a negative one.
        {{23, 24, 255, -1, 0, 0, 0, 0}, {true, false, false, false, false, false, false, false}},
    };
    for (const Answers& answers : written) {
        bool ok = false;
        const Answers read = decoded(encodeAnswers(answers.points, answers.struck), ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(read.points, answers.points);
        EXPECT_EQ(read.struck, answers.struck);
    }
}

// The same values written otherwise than a station does are the same answers.
TEST(AnswerBytes, OtherEncodingsOfTheSameValuesAreReadAlike) {
    const std::vector<QByteArray> encodings = {
        // A point as an integer of two bytes.
        QByteArray::fromHex("8288180501000000000000"
                            "88f4f5f4f4f4f4f4f4"),
        // Arrays of indefinite length.
        QByteArray::fromHex("9f9f0501000000000000ff"
                            "9ff4f5f4f4f4f4f4f4ffff"),
    };
    for (const QByteArray& bytes : encodings) {
        bool ok = false;
        const Answers read = decoded(bytes, ok);
        EXPECT_TRUE(ok) << bytes.toHex().constData();
        EXPECT_EQ(read.points, (questionnaire::TopicPoints{5, 1, 0, 0, 0, 0, 0, 0})) << bytes.toHex().constData();
        EXPECT_EQ(read.struck, (questionnaire::StruckRows{false, true, false, false, false, false, false, false}));
    }
}

TEST(AnswerBytes, BytesThatAreNoAnswersAreRefused) {
    const std::vector<QByteArray> refused = {
        QByteArray(),
        // Seven points.
        QByteArray::fromHex("82870501000000000088f4f5f4f4f4f4f4f4"),
        // A struck row that is no truth value.
        QByteArray::fromHex("82880501000000000000880001000000000000"),
        // A point that is a text.
        QByteArray::fromHex("82886141010000000000"
                            "0088f4f5f4f4f4f4f4f4"),
        // Cut short.
        QByteArray::fromHex("82880501000000000000"
                            "88f4f5f4f4f4f4f4"),
    };
    for (const QByteArray& bytes : refused) {
        bool ok = true;
        decoded(bytes, ok);
        EXPECT_FALSE(ok) << bytes.toHex().constData();
    }
}

} // namespace
