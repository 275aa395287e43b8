// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/core/ExportFiles.h"

#include "analysis/CsvCells.h"
#include "common/PrivateFiles.h"
#include "common/Utf8Text.h"
#include "conductor/core/OutputFile.h"
#include "content/Questionnaire.h"

#include <algorithm>

namespace conductor {

namespace {

// Carries stored tests from the journal into export rows or CSV text, and writes a finished text
// to a file. exported is the single conversion behind both csvText and exportedTests, so the two
// give the same values for a test; standingsOf decides there whether its totals may be read
// against norms. writeWholeFile knows nothing of tests: it takes the complete text and reports any
// failure as an OutputResult.
std::string timeOfDay(const QDateTime& moment) {
    return moment.isValid() ? toUtf8(moment.time().toString(QStringLiteral("HH:mm:ss"))) : std::string();
}

// Only the totals of a whole, verified test are read against norms, and only totals 0..70 can be.
std::optional<RoleStandings> standingsOf(const journal::StoredTest& test, const belbin::analysis::NormSet* norms) {
    // The order matters: norms and totals are known to be present before the totals are
    // dereferenced. One total out of range drops the standings of all roles, not just its own.
    if (norms == nullptr || !test.totals || !test.verified() || !std::ranges::all_of(*test.totals, [](int total) {
            return total >= 0 && total <= belbin::analysis::HighestTotal;
        })) {
        return std::nullopt;
    }
    RoleStandings standings;
    for (const belbin::analysis::RoleReading& role : belbin::analysis::readProfile(*test.totals, *norms).roles) {
        // Each reading is stored by its role number, counted from 1, so the result is in role
        // order whatever order readProfile lists the roles in.
        standings[static_cast<std::size_t>(role.role - 1)] = {role.percentileRank, role.band};
    }
    return standings;
}

} // namespace

ExportedTest exported(const journal::StoredTest& test, const DefaultNorms& norms) {
    ExportedTest row;
    row.id = toUtf8(test.id);
    row.station = toUtf8(test.station);
    row.code = toUtf8(test.code);
    row.kind = test.kind;
    row.subjectCode = toUtf8(test.subjectCode);
    row.surname = toUtf8(test.surname);
    row.date = toUtf8(test.startedAt.date().toString(Qt::ISODate));
    row.start = timeOfDay(test.startedAt);
    row.end = timeOfDay(test.finishedAt);
    row.durationSeconds = test.durationSeconds;
    row.complete = test.complete;
    row.totals = test.totals;
    row.standings = standingsOf(test, norms.of(test.kind));
    row.verified = test.verified();
    row.problem = toUtf8(test.problem);
    row.note = toUtf8(test.note);
    for (const journal::StoredTopic& topic : test.topics) {
        // A topic number out of range is skipped; 0 would otherwise wrap to a huge index. Topics
        // that do not occur keep their empty optional, which becomes empty cells later, and if a
        // number occurs twice the later entry wins.
        if (topic.topic >= 1 && topic.topic <= questionnaire::TopicCount) {
            row.topics[static_cast<std::size_t>(topic.topic - 1)] = TopicRow{topic.points, topic.struck};
        }
    }
    return row;
}

std::string csvText(const std::vector<journal::StoredTest>& tests, bool longForm, char separator,
                    const DefaultNorms& norms) {
    std::string text(Utf8ByteOrderMark);
    // The long form reckons 56 * 64 = 3584 bytes a test, so 100 tests reserve 358400. The figure
    // is no limit: a larger text still grows, at the price of a reallocation.
    text.reserve(tests.size() * (longForm ? 56 * 64 : 512)); // about the bytes of a test, so it is not copied
    belbin::analysis::appendCsvLine(text, longForm ? longHeader() : wideHeader(), separator);
    for (const journal::StoredTest& test : tests) {
        const ExportedTest row = exported(test, norms);
        if (longForm) {
            // The long form adds a line per statement of the topics reached, so a test without any
            // leaves no trace in the file, while the wide form still gives it a line.
            for (const Cells& cells : longRows(row)) {
                belbin::analysis::appendCsvLine(text, cells, separator);
            }
        } else {
            belbin::analysis::appendCsvLine(text, wideRow(row), separator);
        }
    }
    return text;
}

OutputResult writeWholeFile(const QString& path, const std::string& text) {
    // The path is judged before the replacement file is opened, so a refused path leaves nothing
    // behind to clean up.
    if (std::optional<OutputError> refused = unwritableOutput(path)) {
        return std::move(*refused);
    }
    belbin::PrivateReplacement file(path);
    if (!file.open()) {
        return outputWriteFailed(path, file.errorNumber(), file.errorString());
    }
    file.device().write(text.data(), static_cast<qint64>(text.size())); // a failed write fails the commit
    // Success is decided here, because the result of write is not looked at. The error number and
    // text are taken from file while it still exists.
    if (!file.commit()) {
        return outputWriteFailed(path, file.errorNumber(), file.errorString());
    }
    return {};
}

std::vector<ExportedTest> exportedTests(const std::vector<journal::StoredTest>& tests, const DefaultNorms& norms) {
    std::vector<ExportedTest> rows;
    rows.reserve(tests.size());
    for (const journal::StoredTest& test : tests) {
        rows.push_back(exported(test, norms));
    }
    return rows;
}

} // namespace conductor
