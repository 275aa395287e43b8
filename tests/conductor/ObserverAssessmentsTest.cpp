// SPDX-License-Identifier: GPL-3.0-or-later
// Observers' assessments through VELTJournal, on a journal in a file and on the server: listed and exported with
// their kind and the person assessed, read against norms of their own, and never taken for the profile of the
// observer, whose code may be that of a person tested too: not in the team, the statistics or the self norms.

#include "analysis/ImportedTests.h"
#include "analysis/NormsCsv.h"
#include "tests/conductor/CommandRuns.h"
#include "tests/conductor/ReportFiles.h"
#include "tests/support/JournalFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <algorithm>

using namespace journal;
using namespace journal::testing;
using namespace reports::testing;

namespace {

constexpr int GroupSize = 30;

// A person who prefers the first role, and an observer who sees him as preferring the last.
constexpr questionnaire::RoleScores ImplementerTotals{30, 10, 10, 10, 5, 5, 0, 0};
constexpr questionnaire::RoleScores FinisherTotals{0, 0, 5, 5, 10, 10, 10, 30};

// Totals that spread over a group, a few points moved from one role to another.
// Self tests of Н-1 … Н-30, each the only test of its code.
std::vector<WrittenTest> selfGroup() {
    return spreadGroup(GroupSize);
}

// Assessments of К-1, all later than the self tests: half by Н-1 (who is tested too), half anonymous, so that a
// reading by code would take them for Н-1's latest test and for one person of code "".
std::vector<WrittenTest> assessmentsOfK1() {
    std::vector<WrittenTest> tests;
    for (int i = 1; i <= GroupSize; ++i) {
        tests.push_back({.code = i % 2 == 0 ? "Н-1" : "",
                         .surname = "",
                         .date = {2026, 6, i % 28 + 1},
                         .totals = i == 1 ? FinisherTotals : spreadTotals(i + 3),
                         .assessedCode = "К-1"});
    }
    return tests;
}

std::size_t columnOf(const Row& header, const QString& name) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
}

class ObserverJournal : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        path = place->make();
    }

    Outcome run(QStringList arguments) const { return veltJournal(withJournal(path, std::move(arguments))); }

    Outcome norms(QStringList arguments) const { return run(QStringList{QStringLiteral("norms")} + arguments); }

    // The rows norms list prints, the header first, split into cells.
    std::vector<QStringList> normsListed() const {
        const Outcome listed = norms({QStringLiteral("list")});
        EXPECT_EQ(listed.exitCode, 0) << listed.error.toStdString();
        std::vector<QStringList> rows;
        for (const QString& line : QString::fromUtf8(listed.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            rows.push_back(line.split(QLatin1Char('\t')));
        }
        return rows;
    }

    // The ranks of a set as norms export writes them.
    QByteArray exportedRanks(const QString& name) const {
        const QString file = place->file(name + QStringLiteral(".csv"));
        const Outcome exported =
            norms({QStringLiteral("export"), QStringLiteral("--name"), name, QStringLiteral("--output"), file});
        EXPECT_EQ(exported.exitCode, 0) << exported.error.toStdString();
        QFile read(file);
        EXPECT_TRUE(read.open(QIODevice::ReadOnly));
        return read.readAll();
    }

    std::vector<Row> exportedCsv() const {
        const QString file = place->file(QStringLiteral("tests.csv"));
        const Outcome exported = run({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("csv"),
                                      QStringLiteral("--output"), file});
        EXPECT_EQ(exported.exitCode, 0) << exported.error.toStdString();
        return readCsv(file, QLatin1Char(';'));
    }

    QString path;
};

TEST_P(ObserverJournal, ListAndExportsSayWhoseTestItIsBesideItsCode) {
    ASSERT_EQ(writeTests(path, {{.code = "К-1", .surname = "Кузнецова"},
                                {.code = "Н-2", .surname = "", .start = {10, 0, 0, 0}, .assessedCode = "К-1"},
                                {.code = "", .surname = "", .start = {11, 0, 0, 0}, .assessedCode = "К-1"}}),
              QString());
    const Outcome listed = run({QStringLiteral("list")});
    ASSERT_EQ(listed.exitCode, 0) << listed.error.toStdString();
    const QStringList lines = QString::fromUtf8(listed.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].split(QLatin1Char('\t')).mid(4, 4), (QStringList{"code", "kind", "subject_code", "surname"}));
    EXPECT_EQ(lines[1].split(QLatin1Char('\t')).mid(4, 4), (QStringList{"К-1", "self", "", "Кузнецова"}));
    EXPECT_EQ(lines[2].split(QLatin1Char('\t')).mid(4, 4), (QStringList{"Н-2", "observer", "К-1", ""}));
    EXPECT_EQ(lines[3].split(QLatin1Char('\t')).mid(4, 4), (QStringList{"", "observer", "К-1", ""}));

    const std::vector<Row> wide = exportedCsv();
    ASSERT_EQ(wide.size(), 4u);
    const std::size_t code = columnOf(wide[0], QStringLiteral("code"));
    EXPECT_EQ((Row{wide[0][code + 1], wide[0][code + 2]}), (Row{"kind", "subject_code"}));
    EXPECT_EQ((Row{wide[2][code], wide[2][code + 1], wide[2][code + 2]}), (Row{"Н-2", "observer", "К-1"}));

    const QString answers = place->file(QStringLiteral("answers.csv"));
    ASSERT_EQ(run({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("csv-long"),
                   QStringLiteral("--output"), answers})
                  .exitCode,
              0);
    const std::vector<Row> rows = readCsv(answers, QLatin1Char(';'));
    ASSERT_EQ(rows.size(), 1u + 3u * 56u);
    EXPECT_EQ((Row{rows[0][1], rows[0][2], rows[0][3]}), (Row{"code", "kind", "subject_code"}));
    EXPECT_EQ((Row{rows[57][1], rows[57][2], rows[57][3]}), (Row{"Н-2", "observer", "К-1"}));

    const QString book = place->file(QStringLiteral("tests.xlsx"));
    ASSERT_EQ(run({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("xlsx"),
                   QStringLiteral("--output"), book})
                  .exitCode,
              0);
    const QJsonObject sheet = readXlsx(book)[QStringLiteral("Тесты")].toObject();
    const auto cell = [&](int row, int column) {
        return xlsxCell(sheet, row, column)[QStringLiteral("value")].toString();
    };
    const int kind = static_cast<int>(code) + 1;
    EXPECT_EQ((QStringList{cell(0, kind), cell(0, kind + 1)}), (QStringList{"kind", "subject_code"}));
    EXPECT_EQ((QStringList{cell(2, kind), cell(2, kind + 1)}), (QStringList{"observer", "К-1"}));
    EXPECT_EQ(xlsxCell(sheet, 2, kind + 1)[QStringLiteral("type")].toString(), QStringLiteral("s"));
}

// The columns the import of tests takes are still where it looks for them by name.
TEST_P(ObserverJournal, AnExportOfSelfTestsStillImports) {
    ASSERT_EQ(writeTests(path, {{.code = "К-1", .surname = "Кузнецова"}, {.code = "К-2", .surname = "Петров"}}),
              QString());
    const QString file = place->file(QStringLiteral("tests.csv"));
    ASSERT_EQ(run({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("csv"),
                   QStringLiteral("--output"), file})
                  .exitCode,
              0);
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const belbin::analysis::ImportResult imported = belbin::analysis::importTests(read.readAll().toStdString());
    ASSERT_TRUE(std::holds_alternative<std::vector<belbin::analysis::ImportedTest>>(imported));
    const auto& tests = std::get<std::vector<belbin::analysis::ImportedTest>>(imported);
    std::vector<std::string> codes;
    for (const belbin::analysis::ImportedTest& test : tests) {
        codes.push_back(test.code);
    }
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<std::string>{"К-1", "К-2"}));
}

// Н-2 assessed К-1 after taking his own test: the assessment is К-1's, seen by Н-2, and never Н-2's profile.
TEST_P(ObserverJournal, AnObserversAssessmentIsNeverTheObserversOwnProfile) {
    ASSERT_EQ(
        writeTests(
            path,
            {{.code = "Н-2", .surname = "Наблюдаева", .totals = ImplementerTotals},
             {.code = "К-1", .surname = "Кузнецова", .totals = FinisherTotals},
             {.code = "Н-2", .surname = "", .date = {2024, 3, 6}, .totals = FinisherTotals, .assessedCode = "К-1"},
             {.code = "Н-9", .surname = "", .date = {2024, 3, 6}, .assessedCode = "К-1"}}),
        QString());
    const QString team = place->file(QStringLiteral("team.csv"));
    const Outcome made = run({QStringLiteral("team"), QStringLiteral("--code"), QStringLiteral("Н-2"),
                              QStringLiteral("--code"), QStringLiteral("К-1"), QStringLiteral("--format"),
                              QStringLiteral("csv"), QStringLiteral("--output"), team});
    ASSERT_EQ(made.exitCode, 0) << made.error.toStdString();
    const std::vector<Row> rows = readCsv(team, QLatin1Char(';'));
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[1], (Row{QString::fromUtf8(questionnaire::roleShortName(1)), "1", "Н-2"}));
    EXPECT_EQ(rows[8], (Row{QString::fromUtf8(questionnaire::roleShortName(8)), "1", "К-1"}));

    // A code that only ever assessed others has no test of its own.
    const Outcome observerOnly = run({QStringLiteral("team"), QStringLiteral("--code"), QStringLiteral("Н-9"),
                                      QStringLiteral("--code"), QStringLiteral("К-1"), QStringLiteral("--format"),
                                      QStringLiteral("csv"), QStringLiteral("--output"), team});
    EXPECT_EQ(observerOnly.exitCode, 9) << observerOnly.error.toStdString();
    EXPECT_TRUE(observerOnly.error.contains(QStringLiteral("«Н-9»"))) << observerOnly.error.toStdString();

    // The statistics are of the two self tests.
    const QString stats = place->file(QStringLiteral("stats.csv"));
    ASSERT_EQ(run({QStringLiteral("stats"), QStringLiteral("--output"), stats}).exitCode, 0);
    const std::vector<Row> figures = readCsv(stats, QLatin1Char(';'));
    const auto counts = std::find(figures.begin(), figures.end(), Row{"tests", "complete"});
    ASSERT_TRUE(counts != figures.end() && counts + 1 != figures.end());
    EXPECT_EQ(*(counts + 1), (Row{"2", "2"}));
}

TEST_P(ObserverJournal, SelfNormsAreOfSelfTestsAndObserversNormsOfEveryAssessment) {
    ASSERT_EQ(writeTests(path, selfGroup()), QString());
    ASSERT_EQ(norms({QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("До")}).exitCode, 0);
    ASSERT_EQ(writeTests(path, assessmentsOfK1()), QString());
    // Too few assessments are told as too few tests are.
    EXPECT_EQ(
        norms({QStringLiteral("create"), QStringLiteral("--kind"), QStringLiteral("observer"), QStringLiteral("--name"),
               QStringLiteral("Июнь"), QStringLiteral("--from"), QStringLiteral("2026-06-20")})
            .exitCode,
        12);

    const Outcome self = norms({QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("После")});
    ASSERT_EQ(self.exitCode, 0) << self.error.toStdString();
    const Outcome observers = norms({QStringLiteral("create"), QStringLiteral("--kind"), QStringLiteral("observer"),
                                     QStringLiteral("--name"), QStringLiteral("Наблюдатели")});
    ASSERT_EQ(observers.exitCode, 0) << observers.error.toStdString();
    EXPECT_TRUE(observers.error.contains(QStringLiteral("по умолчанию для оценок наблюдателей")))
        << observers.error.toStdString();
    // The assessments written since change nothing of the self tests' norms.
    EXPECT_EQ(exportedRanks(QStringLiteral("После")), exportedRanks(QStringLiteral("До")));

    // Each of the thirty assessments counts, though half are by one observer and half by nobody named.
    const std::vector<QStringList> listed = normsListed();
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0].last(), QStringLiteral("вид"));
    const auto rowOf = [&](const char* name) {
        const auto found = std::find_if(listed.begin(), listed.end(), [&](const QStringList& row) {
            return row.value(1) == QString::fromUtf8(name);
        });
        return found == listed.end() ? QStringList() : *found;
    };
    EXPECT_EQ(rowOf("Наблюдатели").mid(0, 3), (QStringList{"*", "Наблюдатели", "30"}));
    EXPECT_EQ(rowOf("Наблюдатели").last(), QStringLiteral("observer"));
    EXPECT_EQ(rowOf("До").mid(0, 3), (QStringList{"*", "До", "30"}));
    EXPECT_EQ(rowOf("До").last(), QStringLiteral("self"));
    EXPECT_EQ(rowOf("После").value(0), QString());
}

TEST_P(ObserverJournal, EachKindHasItsDefaultAndExportsReadEachTestAgainstItsOwn) {
    ASSERT_EQ(writeTests(path, selfGroup()), QString());
    ASSERT_EQ(writeTests(path, assessmentsOfK1()), QString());
    ASSERT_EQ(norms({QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("Сами")}).exitCode, 0);
    const QString first = QString::fromUtf8(questionnaire::roleShortName(1));
    {
        // Without observers' norms an assessment has no ranks: the self tests' would mislead.
        const std::vector<Row> rows = exportedCsv();
        const std::size_t kind = columnOf(rows[0], QStringLiteral("kind"));
        const std::size_t rank = columnOf(rows[0], first + QStringLiteral("_PR"));
        for (std::size_t row = 1; row < rows.size(); ++row) {
            EXPECT_EQ(rows[row][rank].isEmpty(), rows[row][kind] == QStringLiteral("observer")) << row;
        }
    }
    for (const char* name : {"Наблюдатели-1", "Наблюдатели-2"}) {
        ASSERT_EQ(norms({QStringLiteral("create"), QStringLiteral("--kind"), QStringLiteral("observer"),
                         QStringLiteral("--name"), QString::fromUtf8(name), QStringLiteral("--cuts"),
                         QStringLiteral("60,40")})
                      .exitCode,
                  0);
    }
    const Outcome chosen =
        norms({QStringLiteral("default"), QStringLiteral("--name"), QStringLiteral("Наблюдатели-2")});
    ASSERT_EQ(chosen.exitCode, 0) << chosen.error.toStdString();
    EXPECT_TRUE(chosen.error.contains(QStringLiteral("по умолчанию для оценок наблюдателей")))
        << chosen.error.toStdString();
    QStringList defaults;
    for (const QStringList& row : normsListed()) {
        if (row.value(0) == QStringLiteral("*")) {
            defaults << row.value(1);
        }
    }
    EXPECT_EQ(defaults, (QStringList{"Наблюдатели-2", "Сами"}));

    // An assessment's first role is read against the observers' ranks, a self test's against the self tests'.
    const auto ranksOf = [&](const QString& name) {
        return std::get<belbin::analysis::RolePercentiles>(
            belbin::analysis::readNormsCsv(exportedRanks(name).toStdString()));
    };
    const belbin::analysis::RolePercentiles observersRanks = ranksOf(QStringLiteral("Наблюдатели-2"));
    const belbin::analysis::RolePercentiles selfRanks = ranksOf(QStringLiteral("Сами"));
    const std::vector<Row> rows = exportedCsv();
    const std::size_t kind = columnOf(rows[0], QStringLiteral("kind"));
    const std::size_t total = columnOf(rows[0], first);
    const std::size_t rank = columnOf(rows[0], first + QStringLiteral("_PR"));
    int observerRows = 0;
    int readOtherwiseAmongSelfTests = 0;
    for (std::size_t row = 1; row < rows.size(); ++row) {
        const bool observer = rows[row][kind] == QStringLiteral("observer");
        const auto at = static_cast<std::size_t>(rows[row][total].toInt());
        const auto& ranks = observer ? observersRanks : selfRanks;
        EXPECT_EQ(rows[row][rank].toInt(), ranks[0][at]) << row;
        observerRows += observer ? 1 : 0;
        readOtherwiseAmongSelfTests += observer && observersRanks[0][at] != selfRanks[0][at] ? 1 : 0;
    }
    EXPECT_EQ(observerRows, GroupSize);
    // The two groups differ where the assessments' totals are, so the ranks above tell which group was read.
    EXPECT_GT(readOtherwiseAmongSelfTests, 0);
}

INSTANTIATE_FOR_BOTH_ENGINES(ObserverJournal);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
