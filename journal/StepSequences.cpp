// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/StepSequences.h"

#include "journal/JournalDatabase.h"

#include <map>
#include <vector>

namespace journal {

namespace {

// Every numbered step: its station, its number, its signature, its test and whether the test has its end.
const QString NumberedSteps = QStringLiteral(
    "WITH steps AS (SELECT station_id AS st, begin_sequence AS s, begin_signature AS sig, id AS test, CASE WHEN "
    "finish_signature IS NULL THEN 0 ELSE 1 END AS fin FROM tests WHERE begin_sequence IS NOT NULL AND station_id IS "
    "NOT NULL UNION ALL SELECT station_id, finish_sequence, finish_signature, id, 1 FROM tests WHERE finish_sequence "
    "IS NOT NULL AND station_id IS NOT NULL UNION ALL SELECT t.station_id, p.station_sequence, p.signature, t.id, CASE "
    "WHEN t.finish_signature IS NULL THEN 0 ELSE 1 END FROM topics p JOIN tests t ON t.id = p.test_id WHERE "
    "p.station_sequence IS NOT NULL AND t.station_id IS NOT NULL) ");

const QString Replayed = QStringLiteral("номер шага станции в этом тесте встречается в журнале дважды с разным "
                                        "содержимым: тест повторен или подделан и не считается достоверным");
const QString LostItsEnd = QStringLiteral("из журнала пропали последние шаги этого теста, которые записала станция: "
                                          "их удалили в обход программы; тест не считается достоверным");
const QString AfterMissing = QStringLiteral("перед этим тестом из журнала пропали шаги станции (номера %1–%2): их "
                                            "удалили в обход программы; проверьте журнал по резервной копии");

void replayed(JournalConnection& connection, QHash<QString, QString>& problems) {
    JournalRows rows =
        connection.select(NumberedSteps + QStringLiteral("SELECT DISTINCT a.test FROM steps a JOIN (SELECT st, s "
                                                         "FROM steps GROUP BY st, s HAVING count(DISTINCT sig) > "
                                                         "1) d ON d.st = a.st AND d.s = a.s"));
    while (rows.next()) {
        problems.insert(rows.value(0).toString(), Replayed);
    }
}

// A gap follows the step before it (or a deletion: steps of a deleted test were numbered after it and refused).
void missing(JournalConnection& connection, QHash<QString, QString>& problems) {
    JournalRows rows = connection.select(
        NumberedSteps +
        QStringLiteral(", items AS (SELECT st, s AS lo, s AS hi, test, fin FROM steps UNION ALL SELECT station_id, "
                       "first_sequence, last_sequence, NULL, 1 FROM removed_steps), ordered AS (SELECT st, lo, test, "
                       "LAG(hi) OVER w AS before_hi, LAG(test) OVER w AS before_test, LAG(fin) OVER w AS before_fin "
                       "FROM items WINDOW w AS (PARTITION BY st ORDER BY lo)) SELECT lo, test, before_hi, before_test, "
                       "before_fin FROM ordered WHERE lo > COALESCE(before_hi, 0) + 1 AND (before_hi IS NULL OR "
                       "before_test IS NOT NULL)"));
    while (rows.next()) {
        const qint64 first = rows.value(2).isNull() ? 1 : rows.value(2).toLongLong() + 1;
        const qint64 last = rows.value(0).toLongLong() - 1;
        if (!rows.value(3).isNull() && rows.value(4).toInt() == 0) {
            problems.insert(rows.value(3).toString(), LostItsEnd);
        } else if (!rows.value(1).isNull()) {
            problems.insert(rows.value(1).toString(), AfterMissing.arg(first).arg(last));
        }
    }
}

} // namespace

QHash<QString, QString> sequenceProblems(JournalConnection& connection) {
    QHash<QString, QString> problems;
    missing(connection, problems);
    // A step replayed says more than the gap it may leave.
    replayed(connection, problems);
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
