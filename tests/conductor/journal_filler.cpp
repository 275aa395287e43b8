// SPDX-License-Identifier: GPL-3.0-or-later
// Fills a new journal with many complete tests of random answers, for the benchmarks of VELTJournal.
// The journal has the limits a conductor's journal has, so that opening it costs one real derivation.
//   journal_filler PATH COUNT PASSPHRASE

#include "journal/Crypto.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalKeys.h"
#include "journal/JournalReader.h"
#include "journal/Payload.h"
#include "journal/SealedStep.h"
#include "journal/Signing.h"
#include "journal/StationApprovals.h"
#include "journal/StationKey.h"
#include "journal/Timestamp.h"
#include "testlogic/Scoring.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QUuid>

#include <cstdio>

namespace {

// Ten points over the eight statements, at random.
questionnaire::TopicPoints randomPoints(QRandomGenerator& random) {
    // The braces set the eight counts to zero, so that the increments below add up to exactly ten
    // points.
    questionnaire::TopicPoints points{};
    for (int point = 0; point < 10; ++point) {
        // bounded(8) gives 0 to 7, a valid index into the eight statements. The same statement may
        // be drawn again: the draws 2 2 5 leave two points on index 2 and one on index 5.
        ++points[static_cast<std::size_t>(random.bounded(8))];
    }
    return points;
}

// The statement that adds a step's row, from the columns a station writes.
template <typename Row> QString insertion(const char* table) {
    // The columns come from the row type, so the statement and the values bound by name stay in
    // step. For the columns id and code the result reads INSERT INTO tests (id,code) VALUES
    // (:id,:code).
    QStringList names = journal::storedColumnNames<Row>();
    QStringList placeholders;
    for (const QString& name : names) {
        placeholders << QLatin1Char(':') + name;
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1String(table), names.join(QLatin1Char(',')), placeholders.join(QLatin1Char(',')));
}

// One whole test as a station writes it: sealed, numbered, signed and chained step by step.
void addTest(journal::JournalConnection& connection, const QByteArray& publicKey, const journal::StationKey& station,
             qint64& sequence, int number, QRandomGenerator& random) {
    const journal::SecretBytes key = journal::makeTestKey();
    const QByteArray journal = journal::journalId(publicKey);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Tests begin half an hour apart: number 3 begins 5400 seconds after 08:00, at 09:30. The
    // length drawn next is 900 to 1799 seconds, so a test ends before the following one begins.
    const QDateTime start = QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(number * 1800);
    const QDateTime end = start.addSecs(900 + random.bounded(900));
    QByteArray previous;
    // What sign returns for one step goes into the signing of the next, so the steps have to pass
    // through here in the order they are written: the beginning, seven topics, the finish. The
    // chain starts empty for each test, while sequence belongs to the caller and runs on from test
    // to test.
    const auto signedStep = [&](journal::SealedStep step) {
        previous = step.sign(journal, station.id, ++sequence, previous, station.keys->secretKey);
        return step;
    };
    const QString code = QStringLiteral("К-%1").arg(number, 5, 10, QLatin1Char('0'));
    const QString surname = QStringLiteral("Испытуемый-%1").arg(number);
    const journal::SealedStep begun =
        signedStep(journal::sealBegun({id, QStringLiteral("bench"), QStringLiteral("2.01"),
                                       journal::isoWithOffset(start), start.toString(QStringLiteral("dd.MM.yyyy")),
                                       start.toString(QStringLiteral("H:mm:ss")), code.toUtf8(), surname.toUtf8()},
                                      key, publicKey));
    connection.runNamed(insertion<journal::BegunRow>("tests"), begun.values());
    questionnaire::RoleScores totals{};
    for (int topic = 1; topic <= 7; ++topic) {
        const questionnaire::TopicPoints points = randomPoints(random);
        questionnaire::StruckRows struck{};
        // As a page strikes: a statement that was given no points.
        const auto row = static_cast<std::size_t>(random.bounded(8));
        // One statement is drawn for each topic and struck in a quarter of the cases where it has
        // no points, so a topic has at most one struck statement and a struck one never carries
        // points.
        struck[row] = points[row] == 0 && random.bounded(4) == 0;
        belbin::scoreTopic(totals, topic, points);
        // Topics are answered two minutes apart; the seventh comes 840 seconds after the start,
        // before the earliest possible end at 900.
        const journal::SealedStep answered = signedStep(journal::sealTopic(
            {id, topic, journal::isoWithOffset(start.addSecs(topic * 120)), journal::encodeAnswers(points, struck)},
            key, publicKey));
        connection.runNamed(insertion<journal::TopicRow>("topics"), answered.values());
    }
    const journal::SealedStep finished =
        signedStep(journal::sealFinished({id, end.toString(QStringLiteral("H:mm:ss")), journal::isoWithOffset(end),
                                          static_cast<int>(start.secsTo(end)), journal::encodeTotals(totals)},
                                         key, publicKey));
    // The finish updates the row the beginning inserted. The id picks that row in the WHERE clause
    // and is therefore kept out of the assignments.
    QStringList assignments;
    for (const QString& column : journal::storedColumnNames<journal::FinishedRow>()) {
        if (column != QLatin1String("id")) {
            assignments << QStringLiteral("%1 = :%1").arg(column);
        }
    }
    connection.runNamed(
        QStringLiteral("UPDATE tests SET %1, complete = 1 WHERE id = :id").arg(assignments.join(QLatin1Char(','))),
        finished.values());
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
    // The station that wrote them, approved by the conductor.
    const journal::StationKey station = journal::loadOrMakeStationKey(path + QStringLiteral(".station-key"));
    // The station is entered as a request only. approvePending, which runs after the tests are in,
    // turns it into an approved station.
    connection->run(QStringLiteral("INSERT INTO stations (id, name, public_key, requested_at) VALUES (?, ?, ?, ?)"),
                    {station.id, QStringLiteral("bench"), station.keys->publicKey,
                     journal::isoWithOffset(QDateTime::currentDateTime())});
    // A fixed seed repeats the same answers and lengths from run to run; the test ids come from
    // QUuid and differ.
    QRandomGenerator random(20240305);
    // Incremented before use, so the first step is number 1. With nine steps a test, the first
    // test takes 1 to 9 and the second 10 to 18.
    qint64 sequence = 0;
    // One transaction spans the whole fill: a thousand tests make nine thousand statements, which
    // would be slow to commit one by one.
    connection->inTransaction([&] {
        for (int number = 0; number < count; ++number) {
            addTest(*connection, publicKey, station, sequence, number, random);
        }
    });
    journal::StationApprovals::approvePending(
        *journal::JournalReader::open(path, journal::SecretPassphrase(QByteArray(argv[3]))));
    QFile::remove(path + QStringLiteral(".station-key"));
    return 0;
}
