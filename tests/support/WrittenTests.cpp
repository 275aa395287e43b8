// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/WrittenTests.h"

#include "journal/JournalReader.h"
#include "journal/StationApprovals.h"

#include <QDate>
#include <QTime>

namespace journal::testing {

// Turns descriptions of tests into the steps a station's writer takes: a beginning, an answer for
// each topic and, if the test was finished, an ending. writeTests sends a list of them through one
// writer, waits for the disk and then approves the station, while writeWholeTest serves a writer
// the caller holds. spreadTotals and spreadGroup make descriptions for it.
belbin::TestBegun beginning(const WrittenTest& test) {
    const QDate date(test.date.year, test.date.month, test.date.day);
    const QTime start(test.start.hour, test.start.minute, test.start.second);
    return {test.date,
            test.start,
            date.toString(QStringLiteral("dd.MM.yyyy")).toStdString(),
            start.toString(QStringLiteral("H:mm:ss")).toStdString(),
            test.code,
            test.surname,
            test.assessedCode.empty() ? questionnaire::Perspective::Self : questionnaire::Perspective::Observer,
            test.assessedCode};
}

belbin::TestFinished ending(const WrittenTest& test) {
    const QTime end(test.end.hour, test.end.minute, test.end.second);
    // Dividing by 60.0 keeps the fraction: 998 seconds give about 16.63 minutes, not 16. The
    // duration has a field of its own and does not follow a changed start or end.
    return {test.end, end.toString(QStringLiteral("H:mm:ss")).toStdString(), test.durationSeconds / 60.0, test.totals};
}

questionnaire::RoleScores spreadTotals(int i) {
    questionnaire::RoleScores totals{9, 9, 9, 9, 9, 9, 8, 8};
    // Two different places gain and lose the same amount, which keeps the sum: i = 7 turns the
    // last 8 into 10 and the third 9 into 7. A multiple of 5 changes nothing.
    totals[static_cast<std::size_t>(i % 8)] += i % 5;
    totals[static_cast<std::size_t>((i + 3) % 8)] -= i % 5;
    return totals;
}

std::vector<WrittenTest> spreadGroup(int count) {
    std::vector<WrittenTest> tests;
    for (int i = 1; i <= count; ++i) {
        // The day stays within 1 to 28: i = 27 gives 28, i = 28 gives 1.
        tests.push_back({.code = "Н-" + std::to_string(i),
                         .surname = "Фамилия",
                         .date = {2026, 3, i % 28 + 1},
                         .totals = spreadTotals(i)});
    }
    return tests;
}

void writeWholeTest(StationJournal& writer, const WrittenTest& test) {
    writer.testBegun(beginning(test));
    for (int topic = 1; topic <= test.topics; ++topic) {
        writer.topicAnswered(test.answers ? test.answers(topic) : answersScoring(test.totals, topic));
    }
    if (test.finish) {
        writer.testFinished(ending(test));
    }
}

QString writeTests(const QString& location, const std::vector<WrittenTest>& tests, const StationInfo& writing,
                   const OutboxSettings& outbox, Approval approval) {
    QString failure;
    bool delivered = false;
    {
        StationJournal writer(location, writing, outbox);
        for (const WrittenTest& test : tests) {
            writeWholeTest(writer, test);
        }
        // The failure and the queue are read after the flush, while the writer still exists; it is
        // closed before the approval opens the journal.
        writer.flush();
        failure = writer.failure();
        delivered = writer.queuedSteps() == 0;
    }
    // A station whose steps wait for a journal away has not asked yet.
    if (approval == Approval::Approved && failure.isEmpty() && delivered) {
        approveStations(location);
    }
    return failure;
}

void approveStations(const QString& location) {
    StationApprovals::approvePending(*JournalReader::open(location, SecretPassphrase(Passphrase)));
}

} // namespace journal::testing
