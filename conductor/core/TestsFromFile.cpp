// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/core/TestsFromFile.h"

#include "analysis/ImportedTests.h"
#include "conductor/core/CountTexts.h"
#include "journal/Payload.h"
#include "journal/Timestamp.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

namespace conductor {

namespace {

using belbin::analysis::ImportedTest;

// Turns the tests that importTests finds in a text into the steps the journal stores, and words
// the outcome for the conductor. readTestsFile reads the file whole and passes it to
// importedTestsOf, which returns either one refusal or the steps stepsOf builds for each test.
// Those steps are a beginning, one step for each answered topic and, if the test has an end, a
// finish, all tied by the same testId. A refusal travels back as a value, and readTestsFile adds
// the path to its message.
QTime timeOf(const belbin::TimeOfDay& time) {
    return QTime(time.hour, time.minute, time.second);
}

// The texts as the station writes them beside the moments: "05.03.2024" and "9:15:02".
QString stationTime(const belbin::TimeOfDay& time) {
    return timeOf(time).toString(QStringLiteral("H:mm:ss"));
}

journal::ImportedTestSteps stepsOf(const ImportedTest& test) {
    const QDate date(test.date.year, test.date.month, test.date.day);
    const QDateTime started(date, timeOf(test.start));
    journal::ImportedTestSteps steps;
    journal::BeginStep& begun = steps.begun;
    begun.testId = QString::fromStdString(test.id);
    begun.startedAt = journal::isoWithOffset(started);
    begun.dateText = date.toString(QStringLiteral("dd.MM.yyyy"));
    begun.startText = stationTime(test.start);
    begun.code = QByteArray::fromStdString(test.code);
    begun.surname = QByteArray::fromStdString(test.surname);
    // For a self test, kind and subjectCode keep the defaults of BeginStep.
    if (test.kind == questionnaire::Perspective::Observer) {
        begun.kind = journal::ObserverKind;
        begun.subjectCode = QByteArray::fromStdString(test.subjectCode);
    }
    // A test that ended before its start time of day ended after midnight.
    QDateTime finished;
    if (test.end) {
        finished = QDateTime(date, timeOf(*test.end));
        // With a start at 23:50:00 and an end at 0:10:00 the end first falls on the same date,
        // before the start, and the added day makes the test 20 minutes long. Equal times stay on
        // one day.
        if (finished < started) {
            finished = finished.addDays(1);
        }
    }
    // The file does not say when each topic was answered: by the end, if there is one.
    const QString answeredAt = journal::isoWithOffset(test.end ? finished : started);
    for (int topic = 1; topic <= questionnaire::TopicCount; ++topic) {
        // Topics are numbered from 1 and the array from 0. A topic without answers gives no step,
        // so the steps may have gaps in their numbers.
        if (const auto& answers = test.topics[static_cast<std::size_t>(topic - 1)]) {
            steps.topics.push_back(
                {begun.testId, topic, answeredAt, journal::encodeAnswers(answers->points, answers->struck)});
        }
    }
    if (test.end) {
        steps.finished = journal::FinishStep{begun.testId, stationTime(*test.end), journal::isoWithOffset(finished),
                                             test.durationSeconds.value_or(static_cast<int>(started.secsTo(finished))),
                                             journal::encodeTotals(test.totals)};
    }
    return steps;
}

TestsFileReading importedTestsOf(std::string_view text) {
    belbin::analysis::ImportResult read = belbin::analysis::importTests(text);
    // One refusal stands for the whole text: no test is returned beside it.
    if (const auto* refusal = std::get_if<belbin::analysis::CsvRefusal>(&read)) {
        return TestsFileRefusal{TestsFileRefusal::Kind::Refused,
                                QString::fromStdString(belbin::analysis::refusalMessage(*refusal))};
    }
    std::vector<journal::ImportedTestSteps> tests;
    for (const ImportedTest& test : std::get<std::vector<ImportedTest>>(read)) {
        tests.push_back(stepsOf(test));
    }
    return tests;
}

} // namespace

TestsFileReading readTestsFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return TestsFileRefusal{
            TestsFileRefusal::Kind::Unreadable,
            QStringLiteral("файл %1 не прочитан (%2): проверьте путь и права на файл").arg(path, file.errorString())};
    }
    // The temporary string lives until importedTestsOf returns, which is as long as its
    // string_view is read.
    TestsFileReading read = importedTestsOf(file.readAll().toStdString());
    if (auto* refusal = std::get_if<TestsFileRefusal>(&read)) {
        // Both texts are given to one arg call, which replaces the markers in a single pass;
        // chained calls would also replace a "%2" that is part of the path.
        refusal->message = QStringLiteral("файл %1 не принят, %2; ничего не записано").arg(path, refusal->message);
    }
    return read;
}

QString importSummary(const journal::ImportCounts& counts) {
    return QStringLiteral("Импортировано: %1; пропущено, уже были в журнале: %2")
        .arg(QString::fromStdString(countText(counts.imported, TestsNominative)),
             QString::fromStdString(countText(counts.skipped, TestsNominative)));
}

} // namespace conductor
