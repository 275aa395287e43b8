// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/StepSequences.h"

#include "journal/JournalDatabase.h"

#include <algorithm>
#include <map>
#include <vector>

namespace journal {

namespace {

const QString Replayed = QStringLiteral("номер шага станции в этом тесте встречается в журнале дважды с разным "
                                        "содержимым: тест повторен или подделан и не считается достоверным");
const QString LostItsEnd = QStringLiteral("из журнала пропали последние шаги этого теста, которые записала станция: "
                                          "их удалили в обход программы; тест не считается достоверным");
const QString AfterMissing = QStringLiteral("перед этим тестом из журнала пропали шаги станции (номера %1–%2): их "
                                            "удалили в обход программы; проверьте журнал по резервной копии");

// A numbered step, or a range the conductor deleted (no test).
struct Numbered {
    qint64 first = 0;
    qint64 last = 0;
    int test = -1; // in NumberedSteps::tests
    int step = 0;  // SealedStep's number, for a step
};

struct NumberedTest {
    QString id;
    bool finished = false;
};

// Every station's numbered steps and deletions, read in three plain statements: sorting them here costs less
// than the engine's joins and windows over every step.
struct NumberedSteps {
    std::vector<NumberedTest> tests;
    std::map<QString, std::vector<Numbered>> byStation;

    explicit NumberedSteps(JournalConnection& connection) {
        QHash<QString, std::pair<int, QString>> testOf; // id -> index, station
        JournalRows rows = connection.select(
            QStringLiteral("SELECT id, station_id, begin_sequence, finish_sequence, CASE WHEN finish_signature IS "
                           "NULL THEN 0 ELSE 1 END FROM tests WHERE station_id IS NOT NULL"));
        while (rows.next()) {
            const int index = static_cast<int>(tests.size());
            const QString station = rows.value(1).toString();
            tests.push_back({rows.value(0).toString(), rows.value(4).toInt() == 1});
            testOf.insert(tests.back().id, {index, station});
            std::vector<Numbered>& steps = byStation[station];
            if (!rows.value(2).isNull()) {
                steps.push_back({rows.value(2).toLongLong(), rows.value(2).toLongLong(), index, 0});
            }
            if (!rows.value(3).isNull()) {
                steps.push_back({rows.value(3).toLongLong(), rows.value(3).toLongLong(), index, 8});
            }
        }
        JournalRows topics = connection.select(
            QStringLiteral("SELECT test_id, station_sequence, topic FROM topics WHERE station_sequence IS NOT NULL"));
        while (topics.next()) {
            const auto test = testOf.constFind(topics.value(0).toString());
            if (test != testOf.constEnd()) {
                const qint64 number = topics.value(1).toLongLong();
                byStation[test->second].push_back({number, number, test->first, topics.value(2).toInt()});
            }
        }
        JournalRows removed =
            connection.select(QStringLiteral("SELECT station_id, first_sequence, last_sequence FROM removed_steps"));
        while (removed.next()) {
            byStation[removed.value(0).toString()].push_back(
                {removed.value(1).toLongLong(), removed.value(2).toLongLong(), -1, 0});
        }
        for (auto& [station, steps] : byStation) {
            std::sort(steps.begin(), steps.end(),
                      [](const Numbered& a, const Numbered& b) { return a.first < b.first; });
        }
    }
};

QByteArray signatureOf(JournalConnection& connection, const QString& testId, int step) {
    JournalRows row =
        step == 0   ? connection.select(QStringLiteral("SELECT begin_signature FROM tests WHERE id = ?"), {testId})
        : step == 8 ? connection.select(QStringLiteral("SELECT finish_signature FROM tests WHERE id = ?"), {testId})
                    : connection.select(QStringLiteral("SELECT signature FROM topics WHERE test_id = ? AND topic = ?"),
                                        {testId, step});
    return row.next() ? row.value(0).toByteArray() : QByteArray();
}

} // namespace

QHash<QString, QString> sequenceProblems(JournalConnection& connection) {
    const NumberedSteps numbered(connection);
    QHash<QString, QString> problems;
    std::vector<std::pair<const Numbered*, const Numbered*>> twice;
    for (const auto& [station, steps] : numbered.byStation) {
        qint64 reached = 0;
        const Numbered* before = nullptr;
        for (const Numbered& item : steps) {
            if (before != nullptr && item.first <= reached) {
                if (item.test >= 0 && before->test >= 0 && item.first == before->first) {
                    twice.emplace_back(before, &item);
                }
            } else if (item.first > reached + 1 && item.test >= 0 && (before == nullptr || before->test >= 0)) {
                // A gap after a deletion is the deleted test's steps numbered after it and refused.
                if (before != nullptr && !numbered.tests[static_cast<std::size_t>(before->test)].finished) {
                    problems.insert(numbered.tests[static_cast<std::size_t>(before->test)].id, LostItsEnd);
                } else {
                    problems.insert(numbered.tests[static_cast<std::size_t>(item.test)].id,
                                    AfterMissing.arg(reached + 1).arg(item.first - 1));
                }
            }
            reached = std::max(reached, item.last);
            before = &item;
        }
    }
    // A step replayed says more than the gap it may leave; a copy of a step holds its very signature, and fails
    // as a copy on its own.
    for (const auto& [first, second] : twice) {
        const NumberedTest& one = numbered.tests[static_cast<std::size_t>(first->test)];
        const NumberedTest& other = numbered.tests[static_cast<std::size_t>(second->test)];
        if (signatureOf(connection, one.id, first->step) != signatureOf(connection, other.id, second->step)) {
            problems.insert(one.id, Replayed);
            problems.insert(other.id, Replayed);
        }
    }
    return problems;
}

void keepRemovedSteps(JournalConnection& connection, const QStringList& ids) {
    std::map<QString, std::vector<qint64>> numbers;
    JournalRows rows = connection.select(
        QStringLiteral(
            "SELECT t.station_id, q.s FROM tests t JOIN (SELECT id AS test, begin_sequence AS s FROM tests "
            "UNION ALL SELECT id, finish_sequence FROM tests UNION ALL SELECT test_id, station_sequence FROM "
            "topics) q ON q.test = t.id WHERE t.id IN (%1) AND q.s IS NOT NULL AND t.station_id IS NOT "
            "NULL ORDER BY t.station_id, q.s")
            .arg(placeholders(ids.size())),
        idValues(ids));
    while (rows.next()) {
        numbers[rows.value(0).toString()].push_back(rows.value(1).toLongLong());
    }
    for (const auto& [station, sequence] : numbers) {
        for (std::size_t first = 0; first < sequence.size();) {
            std::size_t last = first;
            while (last + 1 < sequence.size() && sequence[last + 1] <= sequence[last] + 1) {
                ++last;
            }
            connection.run(QStringLiteral("INSERT INTO removed_steps (station_id, first_sequence, last_sequence) "
                                          "VALUES (?, ?, ?)"),
                           {station, sequence[first], sequence[last]});
            first = last + 1;
        }
    }
}

} // namespace journal
