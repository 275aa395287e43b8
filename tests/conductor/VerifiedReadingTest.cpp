// SPDX-License-Identifier: GPL-3.0-or-later
// Journals written by the station, then changed by someone who could write the file or the server's tables: a
// test's totals forged against its answers, a sealed value replaced by garbage, a topic's answers taken from
// another test. Every command that reads goes on over the other tests, marks each altered one with its reason,
// and ends with exit code 10; a journal with no altered test still ends with 0.

#include "tests/conductor/CommandRuns.h"
#include "tests/conductor/ReportFiles.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace journal;
using namespace journal::testing;
using namespace reports::testing;

namespace {

const QString TotalsForged = QStringLiteral("итоги не совпадают с ответами");
const QString Damaged = QStringLiteral("запись повреждена или зашифрована другим ключом");

// Five whole tests of the station, oldest first; the second was sealed by a station that forged its totals.
void writeFiveTests(const QString& location) {
    ASSERT_EQ(writeTests(location, {{.code = "К-1", .surname = "Первая", .date = {2024, 3, 1}},
                                    {.code = "К-2",
                                     .surname = "Вторая",
                                     .date = {2024, 3, 2},
                                     .totals = {70, 0, 0, 0, 0, 0, 0, 0},
                                     .answers = answered},
                                    {.code = "К-3", .surname = "Третья", .date = {2024, 3, 3}},
                                    {.code = "К-4", .surname = "Четвертая", .date = {2024, 3, 4}},
                                    {.code = "К-5", .surname = "Пятая", .date = {2024, 3, 5}}}),
              QString());
}

QStringList idsOldestFirst(const QString& location) {
    QStringList ids;
    for (const QByteArray& row :
         RawFile(location).rows(QStringLiteral("SELECT id FROM tests ORDER BY started_at")).split('\n')) {
        if (!row.isEmpty()) {
            ids.append(QString::fromUtf8(row.chopped(1)));
        }
    }
    return ids;
}

class TamperedJournal : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (!place) {
            return;
        }
        location = place->make();
        writeFiveTests(location);
        ids = idsOldestFirst(location);
        ASSERT_EQ(ids.size(), 5);
        RawFile raw(location);
        raw.exec(QStringLiteral("UPDATE tests SET code = ? WHERE id = ?"), {QByteArray(48, 'Z'), ids[2]});
        raw.exec(QStringLiteral("UPDATE topics SET answers = (SELECT answers FROM topics WHERE test_id = ? AND "
                                "topic = 3) WHERE test_id = ? AND topic = 3"),
                 {ids[0], ids[3]});
        expected = {
            {ids[0], QString()}, {ids[1], TotalsForged}, {ids[2], Damaged}, {ids[3], Damaged}, {ids[4], QString()}};
    }
    Outcome run(QStringList arguments) const { return veltJournal(withJournal(location, std::move(arguments))); }

    QString location;
    QStringList ids;
    std::map<QString, QString> expected; // the problem of each test by id, empty for the intact ones
};

// Says which tests failed and what to do, and names no person.
void expectTold(const Outcome& outcome) {
    EXPECT_EQ(outcome.exitCode, 10) << outcome.error.toStdString();
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("не прошли проверку 3 теста из 5")))
        << outcome.error.toStdString();
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("восстановите журнал из резервной копии")));
    for (const char* surname : {"Вторая", "Третья", "Четвертая", "К-2"}) {
        EXPECT_FALSE(outcome.error.contains(QString::fromUtf8(surname))) << surname;
    }
}

} // namespace

TEST_P(TamperedJournal, ListGoesOnAndMarksEachAlteredTestWithItsReason) {
    const Outcome listed = run({QStringLiteral("list")});
    expectTold(listed);
    const QList<QByteArray> lines = listed.out.split('\n');
    ASSERT_EQ(lines.size(), 7); // the header, five tests, nothing after the last line end
    EXPECT_TRUE(lines[0].endsWith("\tпроверка"));
    for (int i = 1; i <= 5; ++i) {
        const QStringList cells = QString::fromUtf8(lines[i]).split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), 18);
        const QString& problem = expected.at(cells[0]);
        SCOPED_TRACE(cells[0].toStdString());
        EXPECT_EQ(cells.last(), problem.isEmpty() ? QStringLiteral("ок") : QStringLiteral("ОШИБКА: ") + problem);
        // An intact test keeps all it holds; an altered one only what is in the clear.
        EXPECT_EQ(cells[4], problem.isEmpty() ? QStringLiteral("К-%1").arg(i) : QString());
        EXPECT_EQ(cells[9], problem.isEmpty() ? QStringLiteral("10") : QString());
        EXPECT_EQ(cells[3], QStringLiteral("station-7"));
    }
}

TEST_P(TamperedJournal, ExportsWriteEveryTestWithWhetherItWasVerifiedAndWhyNot) {
    const QString csv = place->file(QStringLiteral("tests.csv"));
    expectTold(run({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("csv"),
                    QStringLiteral("--output"), csv}));
    const std::vector<Row> rows = readCsv(csv, QLatin1Char(';'));
    ASSERT_EQ(rows.size(), 6u);
    ASSERT_EQ(rows[0].size(), 149u);
    EXPECT_EQ(rows[0][147], QStringLiteral("verified"));
    EXPECT_EQ(rows[0][148], QStringLiteral("problem"));
    for (std::size_t row = 1; row < rows.size(); ++row) {
        const QString& problem = expected.at(rows[row][0]);
        EXPECT_EQ(rows[row][147], problem.isEmpty() ? QStringLiteral("1") : QStringLiteral("0")) << row;
        EXPECT_EQ(rows[row][148], problem) << row;
        EXPECT_EQ(rows[row][11].isEmpty(), !problem.isEmpty()) << "the first total of row " << row;
    }

    const QString workbook = place->file(QStringLiteral("tests.xlsx"));
    expectTold(run({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("xlsx"),
                    QStringLiteral("--output"), workbook}));
    const QJsonArray sheet = readXlsx(workbook)[QStringLiteral("Тесты")].toObject()[QStringLiteral("rows")].toArray();
    ASSERT_EQ(sheet.size(), 6);
    const auto value = [&](int row, int column) -> QJsonValue {
        return sheet[row].toArray()[column].toObject()[QStringLiteral("value")];
    };
    EXPECT_EQ(value(0, 147).toString(), QStringLiteral("verified"));
    EXPECT_EQ(value(0, 148).toString(), QStringLiteral("problem"));
    for (int row = 1; row < 6; ++row) {
        const QString& problem = expected.at(value(row, 0).toString());
        EXPECT_EQ(value(row, 147).toInt(), problem.isEmpty() ? 1 : 0) << row;
        EXPECT_EQ(value(row, 148).toString(), problem) << row;
    }
}

// The altered tests count in no team: a team of the intact ones is written, and a code whose only test was
// altered has no complete test.
TEST_P(TamperedJournal, TeamsCountOnlyVerifiedTests) {
    const QString team = place->file(QStringLiteral("team.csv"));
    expectTold(run({QStringLiteral("team"), QStringLiteral("--code"), QStringLiteral("К-1"), QStringLiteral("--code"),
                    QStringLiteral("К-5"), QStringLiteral("--format"), QStringLiteral("csv"),
                    QStringLiteral("--output"), team}));
    EXPECT_TRUE(QFile::exists(team));

    const Outcome forged =
        run({QStringLiteral("team"), QStringLiteral("--code"), QStringLiteral("К-1"), QStringLiteral("--code"),
             QStringLiteral("К-2"), QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--output"),
             place->file(QStringLiteral("forged.csv"))});
    EXPECT_EQ(forged.exitCode, 9) << forged.error.toStdString();
    EXPECT_TRUE(forged.error.contains(QStringLiteral("у кода «К-2» нет завершенного теста")))
        << forged.error.toStdString();
}

// A test of a team whose key was replaced by another test's: neither its own values nor its team's name open, and
// the team of the others is still written.
TEST_P(TamperedJournal, ATeamNameThatDoesNotOpenHidesNoTest) {
    EXPECT_EQ(run({QStringLiteral("team-name"), QStringLiteral("--id"), ids[0], QStringLiteral("--id"), ids[2],
                   QStringLiteral("--id"), ids[4], QStringLiteral("--team"), QStringLiteral("Склад")})
                  .exitCode,
              0);
    RawFile(location).exec(
        QStringLiteral("UPDATE tests SET sealed_key = (SELECT sealed_key FROM tests WHERE id = ?) WHERE id = ?"),
        {ids[0], ids[2]});
    const QString team = place->file(QStringLiteral("team.csv"));
    expectTold(run({QStringLiteral("team"), QStringLiteral("--team"), QStringLiteral("Склад"),
                    QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--output"), team}));
    QFile written(team);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("К-1")) && text.contains(QStringLiteral("К-5"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("К-3")));
}

// The report of an altered test is refused with the reason; that of an intact one is written.
TEST_P(TamperedJournal, AReportOfAnAlteredTestIsRefusedWithTheReason) {
    const QString pdf = place->file(QStringLiteral("report.pdf"));
    const Outcome refused =
        run({QStringLiteral("report"), QStringLiteral("--id"), ids[1], QStringLiteral("--output"), pdf});
    EXPECT_EQ(refused.exitCode, 10) << refused.error.toStdString();
    EXPECT_TRUE(refused.error.contains(TotalsForged)) << refused.error.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
    const Outcome written =
        run({QStringLiteral("report"), QStringLiteral("--id"), ids[4], QStringLiteral("--output"), pdf});
    EXPECT_EQ(written.exitCode, 0) << written.error.toStdString();
}

// The same journal before it was changed: every command ends with 0 and marks every test verified.
TEST_P(TamperedJournal, AJournalOfIntactTestsEndsWithZero) {
    const JournalPlace intact(GetParam());
    const QString journal = intact.make();
    ASSERT_EQ(writeTests(journal, {{.code = "К-1", .surname = "Первая"}, {.code = "К-5", .surname = "Пятая"}}),
              QString());
    const Outcome listed = veltJournal(withJournal(journal, {QStringLiteral("list")}));
    EXPECT_EQ(listed.exitCode, 0) << listed.error.toStdString();
    EXPECT_EQ(listed.out.count("\tок\n"), 2);
    const QString csv = intact.file(QStringLiteral("tests.csv"));
    EXPECT_EQ(veltJournal(withJournal(journal, {QStringLiteral("export"), QStringLiteral("--format"),
                                                QStringLiteral("csv"), QStringLiteral("--output"), csv}))
                  .exitCode,
              0);
    const std::vector<Row> rows = readCsv(csv, QLatin1Char(';'));
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t row = 1; row < rows.size(); ++row) {
        EXPECT_EQ(rows[row][147], QStringLiteral("1")) << row;
        EXPECT_EQ(rows[row][148], QString()) << row;
    }
}

INSTANTIATE_FOR_BOTH_ENGINES(TamperedJournal);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
