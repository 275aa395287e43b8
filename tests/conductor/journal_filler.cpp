// SPDX-License-Identifier: GPL-3.0-or-later
// Fills a new journal with many complete tests of random answers, for the benchmarks of VELTJournal.
// The journal has the limits a conductor's journal has, so that opening it costs one real derivation.
//   journal_filler PATH COUNT PASSPHRASE

#include "journal/Crypto.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalKeys.h"
#include "journal/Payload.h"
#include "journal/Timestamp.h"
#include "testlogic/Scoring.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QUuid>

#include <cstdio>

namespace {

// Ten points over the eight statements, at random.
questionnaire::TopicPoints randomPoints(QRandomGenerator& random) {
    questionnaire::TopicPoints points{};
    for (int point = 0; point < 10; ++point) {
        ++points[static_cast<std::size_t>(random.bounded(8))];
    }
    return points;
}

void addTest(journal::JournalConnection& connection, const QByteArray& publicKey, int number,
             QRandomGenerator& random) {
    const journal::SecretBytes key = journal::makeTestKey();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QDateTime start = QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(number * 1800);
    const QDateTime end = start.addSecs(900 + random.bounded(900));
    questionnaire::RoleScores totals{};
    std::vector<QByteArray> answers;
    for (int topic = 1; topic <= 7; ++topic) {
        const questionnaire::TopicPoints points = randomPoints(random);
        questionnaire::StruckRows struck{};
        // As a page strikes: a statement that was given no points.
        const auto row = static_cast<std::size_t>(random.bounded(8));
        struck[row] = points[row] == 0 && random.bounded(4) == 0;
        belbin::scoreTopic(totals, topic, points);
        answers.push_back(journal::encryptValue(journal::encodeAnswers(points, struck), key));
    }
    const QString code = QStringLiteral("К-%1").arg(number, 5, 10, QLatin1Char('0'));
    const QString surname = QStringLiteral("Испытуемый-%1").arg(number);
    connection.run(QStringLiteral("INSERT INTO tests (id, station, program_version, date_text, start_text, "
                                  "started_at, sealed_key, code, surname, end_text, finished_at, duration_s, totals, "
                                  "complete) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
                   {id, QStringLiteral("bench"), QStringLiteral("2.01"), start.toString(QStringLiteral("dd.MM.yyyy")),
                    start.toString(QStringLiteral("H:mm:ss")), journal::isoWithOffset(start),
                    journal::sealTestKey(key, publicKey), journal::encryptValue(code.toUtf8(), key),
                    journal::encryptValue(surname.toUtf8(), key), end.toString(QStringLiteral("H:mm:ss")),
                    journal::isoWithOffset(end), static_cast<int>(start.secsTo(end)),
                    journal::encryptValue(journal::encodeTotals(totals), key)});
    for (int topic = 1; topic <= 7; ++topic) {
        connection.run(QStringLiteral("INSERT INTO topics (test_id, topic, answered_at, answers) VALUES (?, ?, ?, ?)"),
                       {id, topic, journal::isoWithOffset(start.addSecs(topic * 120)),
                        answers[static_cast<std::size_t>(topic - 1)]});
    }
}

} // namespace

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: journal_filler PATH COUNT PASSPHRASE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int count = std::atoi(argv[2]);
    journal::createJournal(path, journal::SecretPassphrase(QByteArray(argv[3])));
    const auto connection = journal::JournalConnection::openExisting(path);
    const QByteArray publicKey = journal::loadKeys(*connection).publicKey;
    QRandomGenerator random(20240305);
    connection->inTransaction([&] {
        for (int number = 0; number < count; ++number) {
            addTest(*connection, publicKey, number, random);
        }
    });
    return 0;
}
