// SPDX-License-Identifier: GPL-3.0-or-later
// The norms verb run as a conductor runs it, on a journal in a file and on the server: norm sets made of the
// journal's tests, listed, made the default, exported, brought back and deleted; and the report and the exports
// that read profiles against the default set, read back with poppler's tools and openpyxl.

#include "analysis/NormsCsv.h"
#include "tests/conductor/CommandRuns.h"
#include "tests/conductor/ReportFiles.h"
#include "tests/support/JournalFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace journal;
using namespace journal::testing;
using namespace reports::testing;

namespace {

// Exactly the least number of finished tests a norm set can be made of, so a filter or a failed
// test that takes even one code away makes create refuse.
constexpr int GroupSize = 30;

// A test's totals: the station's own of a finished test, a few points moved from one role to another so that the
// group's totals spread.
std::vector<WrittenTest> normGroup() {
    // With the two tests added below the journal holds 32 tests, 31 of them finished, while the
    // norms must count 30: one for each code.
    std::vector<WrittenTest> tests = spreadGroup(GroupSize);
    // A test not finished, and an earlier test of a code tested again, are not the group's.
    tests.push_back({.code = "Н-31", .surname = "Фамилия", .date = {2026, 3, 2}, .topics = 3, .finish = false});
    // Н-1 is already in the spread group with a test in March. Were every finished test counted,
    // the set would say 31 tests and not 30.
    tests.push_back({.code = "Н-1", .surname = "Фамилия", .date = {2026, 1, 5}, .totals = spreadTotals(7)});
    return tests;
}

// Gives each test a fresh journal already holding the norm group and no norm sets, so each test
// makes the sets it needs itself.
class NormsVerb : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked about here, before place is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        path = place->make();
        // writeTests returns the text of its error, empty when all went well. A failure here is
        // fatal, so the test's body doesn't run on a half-filled journal.
        ASSERT_EQ(writeTests(path, normGroup()), QString());
    }

    // Puts the verb before its arguments. The tests below read the summary of a set made, like the
    // reasons for a refusal, from the outcome's error text; out holds the table that list prints.
    Outcome norms(QStringList arguments) const {
        return veltJournal(withJournal(path, QStringList{QStringLiteral("norms")} + arguments));
    }

    QString file(const QString& name) const { return place->file(name); }

    QString firstTestId() const {
        const Outcome listed = veltJournal(withJournal(path, {QStringLiteral("list")}));
        return QString::fromUtf8(listed.out).split(QLatin1Char('\n')).value(1).section(QLatin1Char('\t'), 0, 0);
    }

    QString path;
};

TEST_P(NormsVerb, SetsAreMadeListedChosenExportedBroughtBackAndDeleted) {
    // Three of the thirty codes have no finished test from 3 March on, which leaves 27. Н-31 is
    // out twice over, by its date and by not being finished.
    const Outcome tooFew = norms({QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("Март"),
                                  QStringLiteral("--from"), QStringLiteral("2026-03-03")});
    EXPECT_EQ(tooFew.exitCode, 12) << tooFew.error.toStdString();
    EXPECT_TRUE(tooFew.error.contains(QStringLiteral("для норм нужно не меньше 30 завершенных тестов, найдено 27")))
        << tooFew.error.toStdString();

    // Each filter narrows the group: no test is of that team or station, twelve codes have a test by 2026-03-10.
    struct Narrowed {
        QStringList filter;
        int found;
    };
    // The same name serves all three runs because a refused create keeps nothing; the list further
    // down would show a set left behind. Н-1 has two tests by 10 March and still adds one to the
    // twelve.
    for (const Narrowed& c : {Narrowed{{QStringLiteral("--team"), QStringLiteral("Склад")}, 0},
                              Narrowed{{QStringLiteral("--station"), QStringLiteral("нет такой")}, 0},
                              Narrowed{{QStringLiteral("--to"), QStringLiteral("2026-03-10")}, 12}}) {
        const Outcome narrowed =
            norms(QStringList{QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("Узкий")} + c.filter);
        EXPECT_EQ(narrowed.exitCode, 12) << c.filter.join(' ').toStdString();
        EXPECT_TRUE(narrowed.error.contains(QStringLiteral("найдено %1").arg(c.found))) << narrowed.error.toStdString();
    }

    // Cuts other than 70,30, which the imported set is listed with below, so the list can show
    // that the chosen ones were kept with the set.
    const Outcome made = norms({QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("Весна"),
                                QStringLiteral("--cuts"), QStringLiteral("80,20")});
    ASSERT_EQ(made.exitCode, 0) << made.error.toStdString();
    EXPECT_TRUE(made.error.contains(QStringLiteral("«Весна», 30 тестов, все даты"))) << made.error.toStdString();
    // The group is large enough this time, so only the name can be refused: a set's name is unique
    // in its journal, and the first set isn't overwritten.
    const Outcome twice = norms({QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("Весна")});
    EXPECT_EQ(twice.exitCode, 2);
    EXPECT_TRUE(twice.error.contains(QStringLiteral("уже есть"))) << twice.error.toStdString();

    const QString csv = file(QStringLiteral("весна.csv"));
    const Outcome exported = norms(
        {QStringLiteral("export"), QStringLiteral("--name"), QStringLiteral("Весна"), QStringLiteral("--output"), csv});
    ASSERT_EQ(exported.exitCode, 0) << exported.error.toStdString();
    QFile written(csv);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const std::string text = written.readAll().toStdString();
    // The reader returns either the ranks or another alternative, so holding the ranks means that
    // the whole exported file was parsed.
    ASSERT_TRUE(std::holds_alternative<belbin::analysis::RolePercentiles>(belbin::analysis::readNormsCsv(text)));

    // The same ranks come back under another name. The file brings no group and no cuts, hence "из
    // файла" in place of a count and 70,30 in place of 80,20 in the list below.
    const Outcome imported = norms({QStringLiteral("import"), csv, QStringLiteral("--name"), QStringLiteral("Копия")});
    ASSERT_EQ(imported.exitCode, 0) << imported.error.toStdString();
    const QString broken = file(QStringLiteral("broken.csv"));
    QFile brokenFile(broken);
    ASSERT_TRUE(brokenFile.open(QIODevice::WriteOnly));
    brokenFile.write("role;total;PR\n1;0;0\n1;1;abc\n");
    // Closing writes out what QFile still buffers; the verb might otherwise read an empty or a cut
    // file.
    brokenFile.close();
    const Outcome refused =
        norms({QStringLiteral("import"), broken, QStringLiteral("--name"), QStringLiteral("Плохой")});
    EXPECT_EQ(refused.exitCode, 11);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("строка 3, столбец PR"))) << refused.error.toStdString();

    Outcome listed = norms({QStringLiteral("list")});
    ASSERT_EQ(listed.exitCode, 0) << listed.error.toStdString();
    QStringList lines = QString::fromUtf8(listed.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The header and two sets: the refused «Март», «Узкий», «Плохой» and the second «Весна» left
    // no row.
    ASSERT_EQ(lines.size(), 3) << listed.out.toStdString();
    // The star marks the default. The first set made took it without being asked, and the import
    // after it did not take it away.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("*\tВесна\t30\tвсе даты\t80,20\t"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("\tКопия\tиз файла\tвсе даты\t70,30\t"))) << lines[2].toStdString();

    // The order matters: the star moves to «Копия» first, so the set deleted afterwards is no
    // longer the default. A name that isn't there gives 1, both for default and for a second
    // delete.
    EXPECT_EQ(norms({QStringLiteral("default"), QStringLiteral("--name"), QStringLiteral("Копия")}).exitCode, 0);
    EXPECT_EQ(norms({QStringLiteral("default"), QStringLiteral("--name"), QStringLiteral("Нет")}).exitCode, 1);
    EXPECT_EQ(norms({QStringLiteral("delete"), QStringLiteral("--name"), QStringLiteral("Весна")}).exitCode, 0);
    EXPECT_EQ(norms({QStringLiteral("delete"), QStringLiteral("--name"), QStringLiteral("Весна")}).exitCode, 1);
    listed = norms({QStringLiteral("list")});
    lines = QString::fromUtf8(listed.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << listed.out.toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("*\tКопия\t"))) << lines[1].toStdString();

    // Exit code 2 is for a command that can't be carried out as written: an unknown action, or
    // cuts with the lower one first. «Х» is a new name and the group is large enough, so only the
    // cuts 30,70 can be at fault.
    EXPECT_EQ(norms({QStringLiteral("rename")}).exitCode, 2);
    EXPECT_EQ(norms({QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("Х"), QStringLiteral("--cuts"),
                     QStringLiteral("30,70")})
                  .exitCode,
              2);
}

// The stations' sequence numbers are judged once every test is read: a test they fail, the one written after a test
// dropped behind the programs' backs, counts for no norms, though nothing else of it is wrong.
TEST_P(NormsVerb, TheTestAfterOneDroppedCountsForNoNorms) {
    {
        // The block ends the raw connection before the verb opens the journal.
        RawFile raw(path);
        // Н-5's, written right before Н-6's.
        const QString dropped = QStringLiteral("(SELECT id FROM tests WHERE started_at LIKE '2026-03-06%')");
        // Topics go first, because the subquery finds the test's id through its row in tests; once
        // that row is gone it would match nothing and the topics would stay.
        raw.exec(QStringLiteral("DELETE FROM topics WHERE test_id IN %1").arg(dropped));
        raw.exec(QStringLiteral("DELETE FROM tests WHERE id IN %1").arg(dropped));
    }
    // Of the 30 codes Н-5 is gone and Н-6 fails the check of sequence numbers, so 28 are left, two
    // short of the minimum.
    const Outcome made = norms({QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("Весна")});
    EXPECT_EQ(made.exitCode, 12) << made.error.toStdString();
    EXPECT_TRUE(made.error.contains(QStringLiteral("найдено 28"))) << made.error.toStdString();
}

TEST_P(NormsVerb, EveryChangeOfTheSetsHasItsSignedEntryInTheAudit) {
    const QString csv = file(QStringLiteral("ранги.csv"));
    // Each change builds on those before it: export writes the file that import reads, and default
    // moves to «Копия» before «Весна» is deleted.
    const std::vector<QStringList> changes = {
        {"create", "--name", "Весна"},      {"export", "--name", "Весна", "--output", csv},
        {"import", csv, "--name", "Копия"}, {"default", "--name", "Копия"},
        {"delete", "--name", "Весна"},
    };
    for (const QStringList& change : changes) {
        const Outcome changed = norms(change);
        // Fatal, since the later changes and the expected entries mean nothing once one change has
        // failed.
        ASSERT_EQ(changed.exitCode, 0) << change.join(' ').toStdString() << ": " << changed.error.toStdString();
    }
    // What changes nothing leaves no entry.
    EXPECT_EQ(norms({QStringLiteral("delete"), QStringLiteral("--name"), QStringLiteral("Весна")}).exitCode, 1);
    // «Копия» exists by now, so this create is refused for its name.
    EXPECT_EQ(norms({QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("Копия")}).exitCode, 2);

    const Outcome audited = veltJournal(withJournal(path, {QStringLiteral("audit")}));
    ASSERT_EQ(audited.exitCode, 0) << audited.error.toStdString();
    const QStringList entries = QString::fromUtf8(audited.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Four entries for five commands, as export only reads the sets. Nor does «Весна» get a
    // separate entry for becoming the default when it was created; only the default command writes
    // one.
    const std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("создание набора норм"), QStringLiteral("набор норм «Весна»; тестов: 30")},
        {QStringLiteral("создание набора норм"), QStringLiteral("набор норм «Копия»; ранги из файла")},
        {QStringLiteral("выбор набора норм по умолчанию"), QStringLiteral("набор норм «Копия»")},
        {QStringLiteral("удаление набора норм"), QStringLiteral("набор норм «Весна»")},
    };
    // After the station's approval that the fixture's tests needed.
    ASSERT_EQ(entries.size(), static_cast<qsizetype>(expected.size()) + 1) << audited.out.toStdString();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Cells 2 and 3 are the action and its details. The index is shifted by one to pass the
        // approval, which is the first entry.
        const QStringList cells = entries[static_cast<qsizetype>(i) + 1].split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), 4) << entries[static_cast<qsizetype>(i) + 1].toStdString();
        EXPECT_EQ(cells[2], expected[i].first);
        EXPECT_EQ(cells[3], expected[i].second);
    }
}

TEST_P(NormsVerb, TheReportReadsTheProfileAgainstTheDefaultSetAndSaysWhenThereIsNone) {
    // One and the same test is printed twice, before and after a set exists, so the norms alone
    // account for the difference between the two reports.
    const QString id = firstTestId();
    ASSERT_FALSE(id.isEmpty());
    const QString plain = file(QStringLiteral("plain.pdf"));
    ASSERT_EQ(veltJournal(withJournal(path, {QStringLiteral("report"), QStringLiteral("--id"), id,
                                             QStringLiteral("--output"), plain}))
                  .exitCode,
              0);
    const QString before = pdfText(plain);
    EXPECT_TRUE(
        before.contains(QStringLiteral("нормы не заданы: предпочитаемые роли определены по наибольшим итогам")));
    // The spaces around PR keep the search to the column heading, so that letters inside a longer
    // word don't count.
    EXPECT_FALSE(before.contains(QStringLiteral(" PR ")));

    ASSERT_EQ(norms({QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("Весна")}).exitCode, 0);
    const QString normed = file(QStringLiteral("normed.pdf"));
    const Outcome report = veltJournal(
        withJournal(path, {QStringLiteral("report"), QStringLiteral("--id"), id, QStringLiteral("--output"), normed}));
    ASSERT_EQ(report.exitCode, 0) << report.error.toStdString();
    const QString text = pdfText(normed);
    EXPECT_FALSE(text.contains(QStringLiteral("нормы не заданы")));
    EXPECT_TRUE(text.contains(QStringLiteral("Нормы: «Весна», 30 тестов, все даты"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Роль Баллы Доля PR Зона"))) << text.toStdString();
    // The search minds case, so the heading of the least preferred roles can't pass for that of
    // the preferred ones. The last two phrases need a profile with a role at each end; changing
    // the group's totals may take one away.
    for (const char* words : {"Предпочитаемые роли:", "Возможные роли:", "Наименее предпочитаемые роли:",
                              "Для вас эта роль предпочитаемая.", "Для вас эта роль наименее предпочитаемая."}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << words;
    }
}

TEST_P(NormsVerb, ExportsGiveEachRolesRankAndBandBeforeTheVerification) {
    const auto exportAs = [&](const char* format, const QString& output) {
        return veltJournal(withJournal(path, {QStringLiteral("export"), QStringLiteral("--format"),
                                              QString::fromLatin1(format), QStringLiteral("--output"), output}));
    };
    // Exported before any set exists, to show that the rank columns are there without norms too,
    // only empty.
    const QString plain = file(QStringLiteral("plain.csv"));
    ASSERT_EQ(exportAs("csv", plain).exitCode, 0);
    const std::vector<Row> without = readCsv(plain, QLatin1Char(';'));
    const QString first = QString::fromUtf8(questionnaire::roleShortName(1));
    // A name the header lacks gives header.size(), one past the last cell, so the names passed
    // have to match the header exactly.
    const auto columnOf = [](const Row& header, const QString& name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    EXPECT_EQ(without[1][columnOf(without[0], first + QStringLiteral("_PR"))], QString());

    ASSERT_EQ(norms({QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("Весна")}).exitCode, 0);
    const QString csv = file(QStringLiteral("tests.csv"));
    ASSERT_EQ(exportAs("csv", csv).exitCode, 0);
    const std::vector<Row> rows = readCsv(csv, QLatin1Char(';'));
    // Norms add values to the rows but neither add nor drop a test.
    ASSERT_EQ(rows.size(), without.size());
    const Row& header = rows[0];
    EXPECT_EQ(header.back(), QStringLiteral("problem"));
    // The totals of the eight roles stand together and the ranks follow in the same order, so the
    // first role's rank is eight columns after its total.
    EXPECT_EQ(columnOf(header, first + QStringLiteral("_PR")), columnOf(header, first) + 8);
    const std::size_t complete = columnOf(header, QStringLiteral("complete"));
    for (std::size_t row = 1; row < rows.size(); ++row) {
        // Н-31's unfinished test is exported as well, but its totals are not whole and can't be
        // ranked: its rank and band cells must be empty, and those of the other tests filled.
        const bool whole = rows[row][complete] == QStringLiteral("1");
        for (int role = 1; role <= questionnaire::RoleCount; ++role) {
            const QString name = QString::fromUtf8(questionnaire::roleShortName(role));
            bool number = false;
            // An empty cell converts to 0 with number false, so the range check passes for an
            // unfinished test and number alone tells whether a rank was there.
            const int rank = rows[row][columnOf(header, name + QStringLiteral("_PR"))].toInt(&number);
            EXPECT_EQ(number, whole) << row;
            EXPECT_TRUE(rank >= 0 && rank <= 100);
            const QString band = rows[row][columnOf(header, name + QStringLiteral("_зона"))];
            EXPECT_EQ(band.isEmpty(), !whole) << row;
        }
    }

    const QString book = file(QStringLiteral("tests.xlsx"));
    ASSERT_EQ(exportAs("xlsx", book).exitCode, 0);
    const QJsonObject sheet = readXlsx(book)[QStringLiteral("Тесты")].toObject();
    const QJsonArray sheetHeader = sheet[QStringLiteral("rows")].toArray()[0].toArray();
    // Stays -1 unless the header has the column, so a missing one fails the check below and isn't
    // taken for column 0.
    int rankColumn = -1;
    int bandColumn = -1;
    for (qsizetype c = 0; c < sheetHeader.size(); ++c) {
        const QString name = sheetHeader[c].toObject()[QStringLiteral("value")].toString();
        rankColumn = name == first + QStringLiteral("_PR") ? static_cast<int>(c) : rankColumn;
        bandColumn = name == first + QStringLiteral("_зона") ? static_cast<int>(c) : bandColumn;
    }
    ASSERT_GE(rankColumn, 0);
    // The rank is stored as a number, which a spreadsheet can sort and count with, and the band as
    // text. Row 1 has to be a finished test, as an unfinished one has no rank.
    EXPECT_EQ(xlsxCell(sheet, 1, rankColumn)[QStringLiteral("type")].toString(), QStringLiteral("n"));
    EXPECT_EQ(xlsxCell(sheet, 1, bandColumn)[QStringLiteral("type")].toString(), QStringLiteral("s"));
}

TEST_P(NormsVerb, TheTeamReportSaysWhichNormsItReadTheMembersAgainst) {
    // Checks with EXPECT because the lambda returns the text, and gtest's ASSERT macros only work
    // in functions returning void.
    const auto teamPdf = [&](const QString& output) {
        const Outcome run =
            veltJournal(withJournal(path, {QStringLiteral("team"), QStringLiteral("--code"), QStringLiteral("Н-2"),
                                           QStringLiteral("--code"), QStringLiteral("Н-3"), QStringLiteral("--format"),
                                           QStringLiteral("pdf"), QStringLiteral("--output"), output}));
        EXPECT_EQ(run.exitCode, 0) << run.error.toStdString();
        return pdfText(output);
    };
    // Taken before the set is made, this shows that the words looked for below come from the norms
    // and aren't in every team report.
    EXPECT_FALSE(teamPdf(file(QStringLiteral("plain.pdf"))).contains(QStringLiteral("по нормам")));
    ASSERT_EQ(norms({QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("Весна")}).exitCode, 0);
    const QString text = teamPdf(file(QStringLiteral("normed.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Роли прочитаны по нормам «Весна», 30 тестов, все даты")))
        << text.toStdString();
}

// Runs each test above once for the journal in a file and once for the server.
INSTANTIATE_FOR_BOTH_ENGINES(NormsVerb);

} // namespace

int main(int argc, char** argv) {
    // Built before the tests and alive until the last has run, as parts of Qt need an application
    // object. It comes ahead of gtest, which then takes its own flags out of the arguments.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
