// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the tests of the journal, of VELTJournal and of its window write into journals and look for in them,
// with no test framework of its own, so that GoogleTest and Qt Test cases share it.

#include "testlogic/TestJournal.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

#include <string>

namespace journal::testing {

inline const QByteArray Passphrase = "correct horse battery staple";
// Another passphrase strong enough for a new one: what a change of the passphrase sets.
inline const QByteArray NewPassphrase = "lantern river quietly folds";

// Topic t: seven points on statement t (so each topic differs), three on statement 8, which is struck in odd
// topics.
inline belbin::TopicAnswered answered(int topic) {
    belbin::TopicAnswered answer;
    answer.topic = topic;
    answer.points[static_cast<std::size_t>(topic - 1)] = 7;
    answer.points[7] = 3;
    answer.struck[7] = topic % 2 == 1;
    return answer;
}

inline belbin::TestFinished finished(questionnaire::RoleScores totals = {10, 9, 8, 7, 6, 11, 12, 7}) {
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
