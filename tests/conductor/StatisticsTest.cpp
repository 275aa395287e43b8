// SPDX-License-Identifier: GPL-3.0-or-later
// The stats command on a real journal written through the station's writer, on both engines: the CSV's figures
// checked by hand, the period and the team that narrow them, a test altered in the journal left out with exit 10,
// the PDF read back through pdftotext, and the command lines it refuses.

#include "content/Questionnaire.h"
#include "journal/JournalReader.h"
#include "journal/TeamNames.h"
#include "tests/conductor/CommandRuns.h"
#include "tests/conductor/ReportFiles.h"
#include "tests/support/EngineTest.h"
#include "tests/support/RawJournal.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>

using namespace journal;
using namespace journal::testing;
using namespace reports::testing;

namespace {

// Three complete tests and one left after three topics. Исполнитель has the totals 20, 5 and 11 (mean 12, median
// 11, standard deviation √57 = 7.55); Председатель 15, 5 and 10 (10, 10, 5). Two tests took 16:38, one 40 minutes.
// The second and the third are the team «Склад».
class StatisticsJournal : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A return inside the base SetUp does not end this one, so place is checked before the
        // journal is made through it.
        if (!place) {
            return;
        }
        location = place->make();
        // An empty text from writeTests stands for success. The totals of a finished test must add
        // up to 70, ten points for each of seven topics: for В-3 that is 11 + 10 + 9 and five
        // times 8. Change one total and another has to make up for it.
        ASSERT_EQ(
            writeTests(
                location,
                {{.code = "А-1", .surname = "Первая", .date = {2024, 3, 1}, .totals = {20, 15, 5, 5, 5, 5, 10, 5}},
                 {.code = "Б-2",
                  .surname = "Вторая",
                  .date = {2024, 3, 2},
                  .durationSeconds = 40 * 60,
                  .totals = {5, 5, 5, 5, 20, 15, 10, 5}},
                 {.code = "В-3", .surname = "Третья", .date = {2024, 3, 3}, .totals = {11, 10, 9, 8, 8, 8, 8, 8}},
                 {.code = "Г-4", .surname = "Четвертая", .date = {2024, 3, 4}, .topics = 3, .finish = false}}),
            QString());
        // A team is assigned to tests by their ids, not by their codes, so the stored tests are
        // read back to find the ids of Б-2 and В-3. The count returned shows that both were given
        // the team.
        const std::unique_ptr<JournalReader> reader = JournalReader::open(location, SecretPassphrase(Passphrase));
        QStringList store;
        for (const StoredTest& test : reader->tests()) {
            if (test.code == QStringLiteral("Б-2") || test.code == QStringLiteral("В-3")) {
                store << test.id;
            }
        }
        ASSERT_EQ(TeamNames::assign(*reader, store, QStringLiteral("Склад")), 2);
    }
    // The output's suffix chooses between CSV and PDF, so a test picks the format by the file name
    // alone. The narrowing options go after it, and without them the whole journal is described.
    Outcome stats(const QString& output, const QStringList& narrowing = {}) const {
        return veltJournal(withJournal(
            location, QStringList{QStringLiteral("stats"), QStringLiteral("--output"), output} + narrowing));
    }
    // The CSV's lines after the section's header line, up to the empty line that ends the section.
    std::vector<Row> section(const QString& csv, const Row& header) const {
        const std::vector<Row> rows = readCsv(csv, QLatin1Char(';'));
        auto first = std::find(rows.begin(), rows.end(), header);
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. The check
        // after it keeps the missing header from being stepped over, and the caller then compares
        // with an empty section.
        EXPECT_NE(first, rows.end()) << header.front().toStdString();
        if (first == rows.end()) {
            return {};
        }
        ++first;
        // An empty line is read as a row with one empty field. When none follows, find gives
        // rows.end(), so the last section of the file is returned whole as well.
        return {first, std::find(first, rows.end(), Row{QString()})};
    }

    QString location;
};

const Row TestsHeader{"tests", "complete"};
const Row RolesHeader{"role", "mean", "sd", "median"};

TEST_P(StatisticsJournal, TheCsvGivesTheFiguresOfTheCompleteTestsWithADecimalComma) {
    const QString csv = place->file(QStringLiteral("stats.csv"));
    const Outcome made = stats(csv);
    ASSERT_EQ(made.exitCode, 0) << made.error.toStdString();
    // The unfinished Г-4 counts among the four tests but not among the three complete ones, and
    // the figures below are taken from those three.
    EXPECT_EQ(section(csv, TestsHeader), (std::vector<Row>{{"4", "3"}}));
    // The deviation divides by one less than the number of tests. For Исполнитель the distances
    // from 12 are 8, -7 and -1, their squares add up to 114, and 114 / 2 = 57.
    const std::vector<Row> roles = section(csv, RolesHeader);
    ASSERT_EQ(roles.size(), 8u);
    EXPECT_EQ(roles[0], (Row{"Исполнитель", "12,00", "7,55", "11,00"}));
    EXPECT_EQ(roles[1], (Row{"Председатель", "10,00", "5,00", "10,00"}));
    // The histogram has a row for a total that occurs, in rising order: after 5 comes 11, with no
    // rows of zero between them.
    const std::vector<Row> histogram = section(csv, {"role", "total", "count"});
    EXPECT_EQ(std::vector<Row>(histogram.begin(), histogram.begin() + 3),
              (std::vector<Row>{{"Исполнитель", "5", "1"}, {"Исполнитель", "11", "1"}, {"Исполнитель", "20", "1"}}));
    // Исполнитель's statement of topic 1 took all ten points from А-1 and В-3, five from Б-2.
    const std::vector<Row> statements = section(csv, {"topic", "statement", "mean_points", "struck_share"});
    // Seven topics of eight statements, topic 1 first. The position from keyPosition counts from
    // 1, so the row for it within topic 1 is at position - 1. The mean is (10 + 10 + 5) / 3 =
    // 8.33.
    ASSERT_EQ(statements.size(), 56u);
    const int position = questionnaire::keyPosition(1, 1);
    EXPECT_EQ(statements[static_cast<std::size_t>(position - 1)],
              (Row{"1", QString::number(position), "8,33", "0,000"}));
    const std::vector<Row> durations = section(csv, {"from_min", "to_min", "count"});
    // 24 steps of five minutes reach 120, and one more row without an upper bound takes whatever
    // is longer. A step includes its lower bound: exactly 40 minutes belongs to 40–45, row 40 / 5
    // = 8, not to 35–40.
    ASSERT_EQ(durations.size(), 25u);
    EXPECT_EQ(durations[3], (Row{"15", "20", "2"}));
    EXPECT_EQ(durations[8], (Row{"40", "45", "1"}));
    EXPECT_EQ(durations[24], (Row{"120", "", "0"}));
    // No code was tested twice here, so a single sentence stands where the rows of the roles would
    // be.
    EXPECT_EQ(section(csv, {"role", "r", "pairs"}),
              (std::vector<Row>{{"Повторно протестированных кодов меньше 10: повторяемость не оценена."}}));
}

// The period and the team narrow the tests as export and team do.
TEST_P(StatisticsJournal, ThePeriodAndTheTeamChooseTheTestsDescribed) {
    struct Case {
        QStringList narrowing;
        Row counts;
        Row performer;
    };
    // Both dates are inclusive. Up to 2 March the totals are 20 and 5: mean 12.5, deviation √112.5
    // = 10.61. Б-2 and В-3 have 5 and 11: mean 8, deviation √18 = 4.24. One complete test has no
    // deviation, so that field is empty, while with none at all the mean and the median are still
    // written as zero.
    const std::vector<Case> cases{
        {{"--to", "2024-03-02"}, {"2", "2"}, {"Исполнитель", "12,50", "10,61", "12,50"}},
        {{"--from", "2024-03-02", "--to", "2024-03-03"}, {"2", "2"}, {"Исполнитель", "8,00", "4,24", "8,00"}},
        {{"--team", "Склад"}, {"2", "2"}, {"Исполнитель", "8,00", "4,24", "8,00"}},
        {{"--from", "2024-03-03", "--team", "Склад"}, {"1", "1"}, {"Исполнитель", "11,00", "", "11,00"}},
        {{"--from", "2024-03-04"}, {"1", "0"}, {"Исполнитель", "0,00", "", "0,00"}},
    };
    // All cases write to this one path, so each run also has to replace the file of the run
    // before.
    const QString csv = place->file(QStringLiteral("stats.csv"));
    for (const Case& narrowed : cases) {
        SCOPED_TRACE(narrowed.narrowing.join(' ').toStdString());
        const Outcome made = stats(csv, narrowed.narrowing);
        ASSERT_EQ(made.exitCode, 0) << made.error.toStdString();
        EXPECT_EQ(section(csv, TestsHeader), std::vector<Row>{narrowed.counts});
        EXPECT_EQ(section(csv, RolesHeader).front(), narrowed.performer);
    }
    const Outcome noTeam = stats(csv, {QStringLiteral("--team"), QStringLiteral("Касса")});
    EXPECT_EQ(noTeam.exitCode, 9);
    EXPECT_TRUE(noTeam.error.contains(QStringLiteral("в журнале нет команды «Касса»"))) << noTeam.error.toStdString();
}

// А-1's code replaced in the journal: the statistics are of the two others, and the command says so with 10.
TEST_P(StatisticsJournal, AnAlteredTestIsLeftOutAndTheCommandEndsWithTen) {
    // The change goes straight into the file, past the journal's own writer. The earliest start is
    // that of А-1, from 1 March.
    RawFile(location).exec(
        QStringLiteral("UPDATE tests SET code = ? WHERE started_at = (SELECT MIN(started_at) FROM tests)"),
        {QByteArray(48, 'Z')});
    const QString csv = place->file(QStringLiteral("stats.csv"));
    const Outcome made = stats(csv);
    // Ten does not mean that nothing was made: the CSV is still written and is read below. The
    // altered test is missing from both counts, which fall from 4 and 3 to 3 and 2.
    EXPECT_EQ(made.exitCode, 10) << made.error.toStdString();
    EXPECT_TRUE(made.error.contains(QStringLiteral("не прошли проверку 1 тест из 4"))) << made.error.toStdString();
    EXPECT_EQ(section(csv, TestsHeader), (std::vector<Row>{{"3", "2"}}));
    EXPECT_EQ(section(csv, RolesHeader).front(), (Row{"Исполнитель", "8,00", "4,24", "8,00"}));
}

TEST_P(StatisticsJournal, ThePdfSaysTheFiguresInWordsOnNumberedPagesInEmbeddedFonts) {
    const QString pdf = place->file(QStringLiteral("stats.pdf"));
    // The last day leaves out Г-4 of 4 March, so the report's two counts are both 3 and its
    // heading names just the end of the period.
    const Outcome made = stats(pdf, {QStringLiteral("--to"), QStringLiteral("2024-03-03")});
    ASSERT_EQ(made.exitCode, 0) << made.error.toStdString();
    const QString text = pdfText(pdf);
    for (const char* shown :
         {"Статистика тестов", "Тесты по 03.03.2024", "Тестов: 3, из них завершенных: 3.", "Итоги по ролям",
          "Исполнитель 12,00 7,55 11,0", "Распределение итогов по ролям", "Утверждения, которые почти не выбирают",
          "Чаще всего вычеркнутые утверждения", "Длительность тестов", "15–20 2", "40–45 1",
          "Повторно протестированных кодов меньше 10: повторяемость не оценена.", "Страница 1 из"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    }
    for (const QStringList& font : pdfFonts(pdf)) {
        EXPECT_TRUE(font.contains(QStringLiteral("yes"))) << font.join(' ').toStdString();
    }
}

INSTANTIATE_FOR_BOTH_ENGINES(StatisticsJournal);

// Refused before the journal is opened: no passphrase is read and nothing is written.
TEST(StatisticsCommand, RefusesACommandLineItCannotCarryOut) {
    struct Case {
        QStringList arguments;
        const char* told;
    };
    // The suffix has to be one of the two known ones, a date has to be in the year-first form, and
    // a team's name of spaces counts as empty. The option --code is refused because stats does not
    // take it, though team does.
    const std::vector<Case> cases{
        {{"stats"}, "нужен --output FILE"},
        {{"stats", "--output", "stats.txt"}, ".pdf или .csv, а не «stats.txt»"},
        {{"stats", "--output", "stats"}, ".pdf или .csv"},
        {{"stats", "--output", "stats.csv", "--from", "1.3.2024"}, "--from: дата в виде ГГГГ-ММ-ДД"},
        {{"stats", "--output", "stats.csv", "--team", " "}, "--team: пустое название"},
        {{"stats", "--output", "stats.csv", "--code", "К-1"}, "--code"},
    };
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.arguments.join(' ').toStdString());
        const Outcome outcome = veltJournal(refused.arguments + QStringList{QStringLiteral("--passphrase-stdin")});
        // Two is for a wrong command line, apart from 9 for a team the journal lacks and 10 for
        // altered tests.
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.error.contains(QString::fromUtf8(refused.told))) << outcome.error.toStdString();
    }
}

} // namespace

int main(int argc, char** argv) {
    // The application keeps a reference to argc, so it shares the variable that InitGoogleTest
    // changes when it takes out its own flags, and it lives until the last test has run.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
