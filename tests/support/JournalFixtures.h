// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the tests of the journal, of VELTJournal and of its window write into journals and look for in them,
// with no test framework of its own, so that GoogleTest and Qt Test cases share it.

#include "content/Questionnaire.h"
#include "testlogic/EntryValue.h"
#include "testlogic/TestJournal.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

#include <algorithm>
#include <string>

namespace journal::testing {

inline const QByteArray Passphrase = "correct horse battery staple";
// Another passphrase strong enough for a new one: what a change of the passphrase sets.
inline const QByteArray NewPassphrase = "lantern river quietly folds";

// The totals of a whole test as the tests write it, unless a test gives others.
inline constexpr questionnaire::RoleScores WrittenTotals = {10, 9, 8, 7, 6, 11, 12, 7};

// The answers of topic t (1..7) that, over the seven topics, score totals through the key, as a station's pages
// give them: each topic's ten points go to the roles in their order, to each as much as it still lacks; in the
// odd topics the last statement given no points is struck. totals must add up to 70.
inline belbin::TopicAnswered answersScoring(const questionnaire::RoleScores& totals, int topic) {
    questionnaire::RoleScores lacking = totals;
    belbin::TopicAnswered answer;
    answer.topic = topic;
    for (int reached = 1; reached <= topic; ++reached) {
        answer.points = {};
        int left = belbin::MaxPoints;
        for (int role = 1; role <= questionnaire::RoleCount; ++role) {
            int& lack = lacking[static_cast<std::size_t>(role - 1)];
            const int given = std::min(lack, left);
            answer.points[static_cast<std::size_t>(questionnaire::keyPosition(role, reached) - 1)] = given;
            lack -= given;
            left -= given;
        }
    }
    if (topic % 2 == 1) {
        const auto unpointed = std::find(answer.points.rbegin(), answer.points.rend(), 0);
        answer.struck[static_cast<std::size_t>(answer.points.rend() - unpointed - 1)] = true;
    }
    return answer;
}

// Topic t of a test whose totals are WrittenTotals: topic 1 gives all ten points to statement 7, and statement 8
// is struck in topics 1, 3 and 5, statement 7 in topic 7.
inline belbin::TopicAnswered answered(int topic) {
    return answersScoring(WrittenTotals, topic);
}

inline belbin::TestFinished finished(questionnaire::RoleScores totals = WrittenTotals) {
    return {{9, 31, 40, 0}, "9:31:40", 16.0 + 38.0 / 60.0, totals};
}

inline QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A journal file and its write-ahead log as they lie on the disk, for looking for what must not be there.
inline QByteArray fileBytes(const QString& path) {
    QByteArray bytes;
    for (const QString& file : {path, path + QStringLiteral("-wal")}) {
        QFile part(file);
        if (part.open(QIODevice::ReadOnly)) {
            bytes += part.readAll();
        }
    }
    return bytes;
}

} // namespace journal::testing
