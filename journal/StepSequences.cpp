// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/StepSequences.h"

#include "journal/Dialect.h"
#include "journal/JournalDatabase.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace journal {

namespace {

const QString Replayed = QStringLiteral("номер шага станции в этом тесте встречается в журнале дважды с разным "
                                        "содержимым: тест повторен или подделан и не считается достоверным");
const QString LostItsEnd = QStringLiteral("из журнала пропали последние шаги этого теста, которые записала станция: "
                                          "их удалили в обход программы; тест не считается достоверным");
const QString AfterMissing = QStringLiteral("перед этим тестом из журнала пропали шаги станции (номера %1–%2): их "
                                            "удалили в обход программы; проверьте журнал по резервной копии");

// Adds the conductor's deletions to the stations' numbers, and puts every station's in order.
void completeNumbers(JournalConnection& connection, StepNumbers& byStation) {
    JournalRows removed =
        connection.select(QStringLiteral("SELECT station_id, first_sequence, last_sequence FROM removed_steps"));
    while (removed.next()) {
        byStation[removed.value(0).toString()].removed.emplace_back(removed.value(1).toLongLong(),
                                                                    removed.value(2).toLongLong());
    }
    for (StationNumbers& numbers : byStation) {
        std::sort(numbers.steps.begin(), numbers.steps.end());
        std::sort(numbers.removed.begin(), numbers.removed.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    }
}

// Every station's numbers of the parts together.
StepNumbers joined(std::vector<StepNumbers> parts) {
    StepNumbers all;
    for (StepNumbers& part : parts) {
        if (all.isEmpty()) {
            all = std::move(part);
            continue;
        }
        for (auto station = part.begin(); station != part.end(); ++station) {
            std::vector<qint64>& steps = all[station.key()].steps;
            steps.insert(steps.end(), station->steps.begin(), station->steps.end());
        }
    }
    return all;
}

// What the numbers of one station show, by number: a number two steps hold, and a number missing before a step
// (after the step before, if any).
struct NumberingFault {
    qint64 step = 0;
    std::optional<qint64> before; // for a gap: the step before it, none when the gap opens the station's numbers
    qint64 reached = 0;           // for a gap: the highest number before it
    bool gap = false;
};

// Goes through the station's numbers in order, steps before deletions of the same first number.
std::vector<NumberingFault> faultsOf(const StationNumbers& numbers) {
    std::vector<NumberingFault> faults;
    qint64 reached = 0;
    // The item before, nothing before the first.
    struct Item {
        bool step = false;
        qint64 number = 0; // a step's
    };
    std::optional<Item> before;
    auto step = numbers.steps.begin();
    auto removed = numbers.removed.begin();
    while (step != numbers.steps.end() || removed != numbers.removed.end()) {
        const bool isStep =
            removed == numbers.removed.end() || (step != numbers.steps.end() && *step <= removed->first);
        const qint64 first = isStep ? *step : removed->first;
        const qint64 last = isStep ? *step : removed->second;
        if (before && first <= reached) {
            if (isStep && before->step && before->number == first) {
                faults.push_back({first, {}, 0, false});
            }
        } else if (first > reached + 1 && isStep && (!before || before->step)) {
            // A gap after a deletion is the deleted test's steps numbered after it and refused.
            faults.push_back({first, before ? std::optional(before->number) : std::nullopt, reached, true});
        }
        reached = std::max(reached, last);
        before = Item{isStep, first};
        if (isStep) {
            ++step;
        } else {
            ++removed;
        }
    }
    return faults;
}

// A step holding a number: its test and which step of it.
struct NumberOwner {
    QString test;
    int step = 0;
    bool finished = false; // whether its test has its end
};

// The steps of the station that hold these numbers, by number, in the order of their tests and steps.
std::map<qint64, std::vector<NumberOwner>> ownersOf(JournalConnection& connection, const QString& station,
                                                    const std::vector<qint64>& numbers) {
    std::map<qint64, std::vector<NumberOwner>> owners;
    const QString finished = QStringLiteral("CASE WHEN t.finish_signature IS NULL THEN 0 ELSE 1 END");
    for (std::size_t first = 0; first < numbers.size(); first += IdsPerStatement) {
        const std::size_t count = std::min<std::size_t>(IdsPerStatement, numbers.size() - first);
        QVariantList some;
        for (std::size_t i = first; i < first + count; ++i) {
            some << numbers[i];
        }
        const QString in = placeholders(static_cast<qsizetype>(count));
        // The test's row holds two steps: each of its numbers is asked for apart.
        for (const auto& [column, step] :
             {std::pair{QStringLiteral("begin_sequence"), 0}, std::pair{QStringLiteral("finish_sequence"), 8}}) {
            JournalRows rows = connection.select(
                QStringLiteral("SELECT t.id, t.%1, %2 FROM tests t WHERE t.station_id = ? AND t.%1 IN (%3)")
                    .arg(column, finished, in),
                QVariantList{station} + some);
            while (rows.next()) {
                owners[rows.value(1).toLongLong()].push_back(
                    {rows.value(0).toString(), step, rows.value(2).toInt() == 1});
            }
        }
        JournalRows topics = connection.select(
            QStringLiteral("SELECT p.test_id, p.station_sequence, p.topic, %1 FROM topics p JOIN tests t ON t.id = "
                           "p.test_id WHERE t.station_id = ? AND p.station_sequence IN (%2)")
                .arg(finished, in),
            QVariantList{station} + some);
        while (topics.next()) {
            owners[topics.value(1).toLongLong()].push_back(
                {topics.value(0).toString(), topics.value(2).toInt(), topics.value(3).toInt() == 1});
        }
    }
    for (auto& [number, steps] : owners) {
        std::sort(steps.begin(), steps.end(), [](const NumberOwner& a, const NumberOwner& b) {
            return a.test != b.test ? a.test < b.test : a.step < b.step;
        });
    }
    return owners;
}

QByteArray signatureOf(JournalConnection& connection, const QString& testId, int step) {
    JournalRows row =
        step == 0   ? connection.select(QStringLiteral("SELECT begin_signature FROM tests WHERE id = ?"), {testId})
        : step == 8 ? connection.select(QStringLiteral("SELECT finish_signature FROM tests WHERE id = ?"), {testId})
                    : connection.select(QStringLiteral("SELECT signature FROM topics WHERE test_id = ? AND topic = ?"),
                                        {testId, step});
    return row.next() ? row.value(0).toByteArray() : QByteArray();
}

// The numbers of every step of the journal, by station.
StepNumbers readStepNumbers(JournalConnection& connection) {
    // Sorting the numbers here costs less than the engine's windows over every step. The tests a station did not
    // write are few: left out here rather than by a condition of the statements.
    const QString station = connection.dialect().textOfManyRows(QStringLiteral("t.station_id"));
    StepNumbers byStation;
    JournalRows tests =
        connection.select(QStringLiteral("SELECT %1, t.begin_sequence, t.finish_sequence FROM tests t").arg(station));
    while (tests.next()) {
        if (tests.value(0).isNull()) {
            continue;
        }
        std::vector<qint64>& steps = byStation[tests.value(0).toString()].steps;
        for (const int column : {1, 2}) {
            if (!tests.value(column).isNull()) {
                steps.push_back(tests.value(column).toLongLong());
            }
        }
    }
    JournalRows topics = connection.select(
        QStringLiteral("SELECT %1, p.station_sequence FROM topics p JOIN tests t ON t.id = p.test_id").arg(station));
    while (topics.next()) {
        if (!topics.value(0).isNull() && !topics.value(1).isNull()) {
            byStation[topics.value(0).toString()].steps.push_back(topics.value(1).toLongLong());
        }
    }
    return byStation;
}

} // namespace

QHash<QString, QString> sequenceProblems(JournalConnection& connection) {
    std::vector<StepNumbers> parts;
    parts.push_back(readStepNumbers(connection));
    return sequenceProblems(connection, std::move(parts));
}

QHash<QString, QString> sequenceProblems(JournalConnection& connection, std::vector<StepNumbers> parts) {
    QHash<QString, QString> problems;
    StepNumbers byStation = joined(std::move(parts));
    completeNumbers(connection, byStation);
    for (auto station = byStation.cbegin(); station != byStation.cend(); ++station) {
        const std::vector<NumberingFault> faults = faultsOf(station.value());
        if (faults.empty()) {
            continue;
        }
        std::vector<qint64> numbers;
        for (const NumberingFault& fault : faults) {
            numbers.push_back(fault.step);
            if (fault.before) {
                numbers.push_back(*fault.before);
            }
        }
        const std::map<qint64, std::vector<NumberOwner>> owners = ownersOf(connection, station.key(), numbers);
        const auto firstOwner = [&](qint64 number) -> const NumberOwner* {
            const auto found = owners.find(number);
            return found == owners.end() || found->second.empty() ? nullptr : &found->second.front();
        };
        for (const NumberingFault& fault : faults) {
            if (!fault.gap) {
                continue;
            }
            // Of several steps holding the number before the gap, the last in order stands before it.
            const auto before = fault.before ? owners.find(*fault.before) : owners.end();
            const NumberOwner* previous =
                before == owners.end() || before->second.empty() ? nullptr : &before->second.back();
            if (previous != nullptr && !previous->finished) {
                problems.insert(previous->test, LostItsEnd);
            } else if (const NumberOwner* owner = firstOwner(fault.step)) {
                problems.insert(owner->test, AfterMissing.arg(fault.reached + 1).arg(fault.step - 1));
            }
        }
        // A step replayed says more than the gap it may leave; a copy of a step holds its very signature, and
        // fails as a copy on its own.
        for (const NumberingFault& fault : faults) {
            const auto found = owners.find(fault.step);
            if (fault.gap || found == owners.end()) {
                continue;
            }
            const std::vector<NumberOwner>& steps = found->second;
            for (std::size_t i = 1; i < steps.size(); ++i) {
                const NumberOwner& one = steps[i - 1];
                const NumberOwner& other = steps[i];
                if (signatureOf(connection, one.test, one.step) != signatureOf(connection, other.test, other.step)) {
                    problems.insert(one.test, Replayed);
                    problems.insert(other.test, Replayed);
                }
            }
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
