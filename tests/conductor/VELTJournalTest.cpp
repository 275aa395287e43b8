// SPDX-License-Identifier: GPL-3.0-or-later
// VELTJournal run as a conductor runs it, on real journal files written through the station's writer.

#include "content/Questionnaire.h"
#include "journal/Crypto.h"
#include "journal/JournalReader.h"
#include "journal/Payload.h"
#include "tests/conductor/CommandRuns.h"
#include "tests/conductor/ReportFiles.h"
#include "tests/support/JournalFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

using namespace journal;
using namespace journal::testing;

namespace {

// Cuts the output of list into lines and cells. Empty lines are skipped, so the closing line break
// adds no entry and the size is the header plus one per test. Empty cells are kept, so a column
// holds the same index in each line, even where a test has no subject code or no totals.
std::vector<QStringList> listLines(const QByteArray& out) {
    std::vector<QStringList> lines;
    for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        lines.push_back(line.split(QLatin1Char('\t')));
    }
    return lines;
}

// Looks a value up by column name instead of by index. Row 0 is the header, so the first test is
// row 1, and rows must not be empty: callers check the size first. A name the header lacks fails
// the test here; without that check the empty string returned would pass for an empty cell.
QString cell(const std::vector<Row>& rows, std::size_t row, const QString& name) {
    const Row& header = rows.front();
    const auto at = std::find(header.begin(), header.end(), name);
    EXPECT_NE(at, header.end()) << name.toStdString();
    return at == header.end() ? QString() : rows.at(row).at(static_cast<std::size_t>(at - header.begin()));
}

// Whether anything of a journal is at the location: a file, or a table in the server's database.
bool journalThere(const QString& location) {
    // A file is there or not, but a server's database exists before its journal does, so only its
    // tables tell. Any table of the current schema counts, also one that is no part of a journal.
    if (!JournalLocation(location).serverAddress()) {
        return QFileInfo::exists(location);
    }
    return RawFile(location)
               .value(QStringLiteral(
                   "SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema()"))
               .toInt() > 0;
}

// A journal with three tests of two days: a whole one, one abandoned after three topics and begun
// again, with surnames a spreadsheet could misread; in a file and on the server.
class ThreeTestJournal : public EngineTest {
protected:
    // The base fixture runs first, since it provides place. A skip or a fatal failure in it ends
    // only that function, not this one, so both are asked for before place is used.
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        path = place->make();
        // The writer lives only inside SetUp, so each test starts from a journal no station is
        // writing to. The three tests go in oldest first, the order in which list and the exports
        // are expected to give them back.
        StationJournal writer(path, station(), place->outbox());
        writeWholeTest(
            writer,
            {.code = "=1+1", .surname = "=HYPERLINK(\"http://x\")", .date = {2024, 3, 4}, .start = {9, 0, 0, 0}});
        // Without a date given, this test and the next fall on 2024-03-05, as the filter cases
        // below show. Both carry the code К-2, so a filter by that code finds two tests. The
        // surname holds a semicolon and quotes, the characters a CSV cell has to protect.
        writeWholeTest(
            writer,
            {.code = "К-2", .surname = "Смит; \"Младший\"", .topics = 3, .finish = false, .start = {10, 0, 0, 0}});
        writeWholeTest(writer, {.code = "К-2", .surname = "Ёлкина-Щукина", .start = {10, 30, 0, 0}});
        // The tests read the journal through another process, so everything has to be written out
        // before SetUp ends. An empty failure text is the writer's sign that nothing went wrong.
        ASSERT_TRUE(writer.flush());
        ASSERT_EQ(writer.failure(), QString());
        approveStations(path);
    }
    // Reports and exports go into the folder of place for both engines, also when the journal
    // itself is on the server.
    QString output(const QString& name) const { return place->file(name); }

    QString path;
};

} // namespace

// Starts without a journal, unlike ThreeTestJournal, so that init is what makes the first one. The
// tests run once for each engine.
class VELTJournalInit : public EngineTest {
protected:
    // A file in a folder not made yet, or the empty database.
    QString newLocation() const {
        // The folder sub does not exist, so with SQLite init also has to make the folder on the
        // way to the file.
        return GetParam() == Engine::Sqlite ? place->file(QStringLiteral("sub/journal.sqlite")) : place->location();
    }
};

// Goes through init, list, a second init and list again. The second init has to stop with code 6
// before it writes anything, for both a file and a database.
TEST_P(VELTJournalInit, CreatesAJournalOnceAndNeverTouchesAnExistingOne) {
    const QString path = newLocation();
    const Outcome created =
        veltJournal({QStringLiteral("init"), QStringLiteral("--journal"), path, QStringLiteral("--passphrase-stdin")});
    ASSERT_EQ(created.exitCode, 0) << created.error.toStdString();
    ASSERT_TRUE(journalThere(path));

    const Outcome listed = veltJournal(withJournal(path, {QStringLiteral("list")}));
    ASSERT_EQ(listed.exitCode, 0) << listed.error.toStdString();
    EXPECT_EQ(listLines(listed.out).size(), 1u); // the header alone

    // Taken after list has run, so a difference found later can come only from the second init.
    const QByteArray before = place->digest();
    // Another passphrase is given on purpose: had this run replaced the keys, the old passphrase
    // would no longer open the journal in the last check.
    const Outcome again =
        veltJournal({QStringLiteral("init"), QStringLiteral("--journal"), path, QStringLiteral("--passphrase-stdin")},
                    NewPassphrase + "\n");
    EXPECT_EQ(again.exitCode, 6);
    EXPECT_TRUE(again.error.contains(GetParam() == Engine::Sqlite ? QStringLiteral("уже есть файл")
                                                                  : QStringLiteral("уже есть журнал")))
        << again.error.toStdString();
    EXPECT_EQ(place->digest(), before);
    // The first passphrase still opens it.
    EXPECT_EQ(veltJournal(withJournal(path, {QStringLiteral("list")})).exitCode, 0);
}

// Each passphrase breaks one rule. The first has a single character; the second has exactly 12, so
// it passes the length rule and is refused only because it is easy to guess.
TEST_P(VELTJournalInit, RefusesAWeakPassphraseWithTheReasonAndMakesNoJournal) {
    const QString path = newLocation();
    const std::vector<std::pair<QByteArray, QString>> weak = {
        {"1\n", QStringLiteral("пароль короче 12 знаков: ")},
        {"qwertyuiop12\n", QStringLiteral("пароль легко подобрать: ")},
    };
    for (const auto& [typed, reason] : weak) {
        const Outcome refused = veltJournal(
            {QStringLiteral("init"), QStringLiteral("--journal"), path, QStringLiteral("--passphrase-stdin")}, typed);
        EXPECT_EQ(refused.exitCode, 2) << typed.toStdString();
        EXPECT_TRUE(refused.error.contains(reason)) << refused.error.toStdString();
        // Had init made a journal after all, the passphrase just typed would open it and list
        // would exit with 0. Any other code will do here.
        EXPECT_NE(veltJournal(withJournal(path, {QStringLiteral("list")}), typed).exitCode, 0) << "no journal made";
    }
}

// Two ways to give no passphrase: an empty line on the standard input, and no --passphrase-stdin
// where the program has no terminal to ask on. The second message has to name the option that
// helps. The location is looked at once, after both runs.
TEST_P(VELTJournalInit, RefusesAnEmptyPassphraseAndAPassphraseWithoutATerminal) {
    const QString path = newLocation();
    EXPECT_EQ(
        veltJournal({QStringLiteral("init"), QStringLiteral("--journal"), path, QStringLiteral("--passphrase-stdin")},
                    "\n")
            .exitCode,
        2);
    const Outcome noTerminal = veltJournal({QStringLiteral("init"), QStringLiteral("--journal"), path});
    EXPECT_EQ(noTerminal.exitCode, 2);
    EXPECT_TRUE(noTerminal.error.contains(QStringLiteral("--passphrase-stdin")));
    EXPECT_FALSE(journalThere(path));
}

TEST_P(ThreeTestJournal, ListShowsEveryTestOldestFirstWithItsTotals) {
    const Outcome listed = veltJournal(withJournal(path, {QStringLiteral("list")}));
    ASSERT_EQ(listed.exitCode, 0) << listed.error.toStdString();
    const std::vector<QStringList> lines = listLines(listed.out);
    // The header and three tests. The cells read below by index depend on this check, which ends
    // the test when a line is absent.
    ASSERT_EQ(lines.size(), 4u);
    QStringList header = {"id", "date", "start", "station", "code", "kind", "subject_code", "surname", "complete"};
    // Nine fixed columns come first, so role 1 is at index 9, role 8 at index 16 and the check
    // column at 17.
    for (int role = 1; role <= 8; ++role) {
        header << QString::fromUtf8(questionnaire::roleShortName(role));
    }
    header << QStringLiteral("проверка");
    EXPECT_EQ(lines[0], header);
    // On the terminal the code and the surname appear as they were entered. Only the exports put
    // an apostrophe before the equals sign. The last cell compared, 10, is the total of role 1.
    EXPECT_EQ(lines[1].mid(1, 9), (QStringList{"2024-03-04", "09:00:00", "station-7", "=1+1", "self", "",
                                               "=HYPERLINK(\"http://x\")", "1", "10"}));
    EXPECT_EQ(lines[1].at(16), QStringLiteral("7"));
    EXPECT_EQ(lines[1].last(), QStringLiteral("ок"));
    // An abandoned test has 0 for complete and an empty cell for role 1, so its partial points are
    // not taken for a result.
    EXPECT_EQ(lines[2].mid(7, 3), (QStringList{"Смит; \"Младший\"", "0", ""}));
    EXPECT_EQ(lines[3][7], QStringLiteral("Ёлкина-Щукина"));
    // A text that is no UUID gives a null one, so this checks the form of the id and not its
    // value.
    EXPECT_FALSE(QUuid::fromString(lines[1][0]).isNull());
}

TEST_P(ThreeTestJournal, ExportCsvReadsBackInASpreadsheetWithoutFormulas) {
    const QString file = output(QStringLiteral("tests.csv"));
    const Outcome run = veltJournal(withJournal(path, {QStringLiteral("export"), QStringLiteral("--format"),
                                                       QStringLiteral("csv"), QStringLiteral("--output"), file}));
    ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
    const std::vector<Row> rows = readCsv(file, QLatin1Char(';'));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].size(), 149u);
    // A cell that begins with an equals sign gets an apostrophe in front, so a spreadsheet takes
    // it for text and runs no formula. The same rule covers the surname.
    EXPECT_EQ(cell(rows, 1, "code"), QStringLiteral("'=1+1"));
    EXPECT_EQ(cell(rows, 1, "surname"), QStringLiteral("'=HYPERLINK(\"http://x\")"));
    EXPECT_EQ(cell(rows, 1, "station"), QStringLiteral("station-7"));
    EXPECT_EQ(cell(rows, 1, "date"), QStringLiteral("2024-03-04"));
    EXPECT_EQ(cell(rows, 1, "start"), QStringLiteral("09:00:00"));
    EXPECT_EQ(cell(rows, 1, "end"), QStringLiteral("09:31:40"));
    // The duration is not the end minus the start: from 09:00:00 to 09:31:40 is 1900 seconds,
    // while 998 is expected.
    EXPECT_EQ(cell(rows, 1, "duration_s"), QStringLiteral("998"));
    EXPECT_EQ(cell(rows, 1, "complete"), QStringLiteral("1"));
    EXPECT_EQ(cell(rows, 1, QString::fromUtf8(questionnaire::roleShortName(7))), QStringLiteral("12"));
    EXPECT_EQ(cell(rows, 1, "T4S5"), QStringLiteral("4"));
    EXPECT_EQ(cell(rows, 1, "T4S7"), QStringLiteral("6"));
    EXPECT_EQ(cell(rows, 1, "T4S8_struck"), QStringLiteral("0"));
    EXPECT_EQ(cell(rows, 1, "T5S8_struck"), QStringLiteral("1"));

    // The separator and the quotes inside the surname come back unchanged, so the cell was quoted
    // properly. It begins with a letter and gets no apostrophe.
    EXPECT_EQ(cell(rows, 2, "surname"), QStringLiteral("Смит; \"Младший\""));
    EXPECT_EQ(cell(rows, 2, "complete"), QStringLiteral("0"));
    EXPECT_EQ(cell(rows, 2, "end"), QString());
    EXPECT_EQ(cell(rows, 2, "T3S3"), QStringLiteral("7"));
    // In a topic that was answered, a statement without points is written as 0. That is what sets
    // it apart from the empty cells of topics not reached.
    EXPECT_EQ(cell(rows, 2, "T3S5"), QStringLiteral("0"));
    // Topics never reached are empty, not zeros.
    EXPECT_EQ(cell(rows, 2, "T4S4"), QString());
    EXPECT_EQ(cell(rows, 2, "T5S8_struck"), QString());
    EXPECT_EQ(cell(rows, 3, "surname"), QStringLiteral("Ёлкина-Щукина"));
}

TEST_P(ThreeTestJournal, ExportFiltersByDateAndCodeAndTakesACommaForRAndPandas) {
    const QString file = output(QStringLiteral("filtered.csv"));
    const QStringList base = {QStringLiteral("export"),
                              QStringLiteral("--format"),
                              QStringLiteral("csv"),
                              QStringLiteral("--output"),
                              file,
                              QStringLiteral("--separator"),
                              QStringLiteral(",")};
    struct FilterCase {
        QStringList filter;
        std::vector<QString> surnames;
    };
    // Both bounds include their own day: --to 2024-03-04 keeps the test of that day, and --from
    // with --to on 2024-03-05 keeps the two of the 5th. The code is compared as entered, so =1+1
    // is found although it is exported with an apostrophe. A filter that matches nothing still
    // succeeds and leaves the header alone.
    const std::vector<FilterCase> cases = {
        {{}, {"'=HYPERLINK(\"http://x\")", "Смит; \"Младший\"", "Ёлкина-Щукина"}},
        {{"--from", "2024-03-05"}, {"Смит; \"Младший\"", "Ёлкина-Щукина"}},
        {{"--to", "2024-03-04"}, {"'=HYPERLINK(\"http://x\")"}},
        {{"--from", "2024-03-05", "--to", "2024-03-05", "--code", "К-2"}, {"Смит; \"Младший\"", "Ёлкина-Щукина"}},
        {{"--code", "=1+1"}, {"'=HYPERLINK(\"http://x\")"}},
        {{"--from", "2024-03-06"}, {}},
    };
    for (const FilterCase& c : cases) {
        // Every round writes to the same file, so an export has to replace the one before. The
        // first round leaves four rows and the second three; rows left over would break the count.
        const Outcome run = veltJournal(withJournal(path, base + c.filter));
        ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
        const std::vector<Row> rows = readCsv(file, QLatin1Char(','));
        ASSERT_EQ(rows.size(), c.surnames.size() + 1) << c.filter.join(' ').toStdString();
        for (std::size_t i = 0; i < c.surnames.size(); ++i) {
            EXPECT_EQ(cell(rows, i + 1, "surname"), c.surnames[i]) << c.filter.join(' ').toStdString();
        }
    }
}

TEST_P(ThreeTestJournal, ExportCsvLongHasOneRowPerStatementAnswered) {
    const QString file = output(QStringLiteral("long.csv"));
    const Outcome run = veltJournal(withJournal(path, {QStringLiteral("export"), QStringLiteral("--format"),
                                                       QStringLiteral("csv-long"), QStringLiteral("--output"), file}));
    ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
    const std::vector<Row> rows = readCsv(file, QLatin1Char(';'));
    // One header, then 8 statements for each topic answered: 7 topics, 3 and 7 again make 17, so
    // 136 rows follow and the size is 137. Statements without points and struck ones have rows
    // too; topics not reached have none.
    ASSERT_EQ(rows.size(), 1u + 8u * (7 + 3 + 7));
    EXPECT_EQ(rows[0], (Row{"id", "code", "kind", "subject_code", "topic", "position", "role", "points", "struck"}));
    // Topic 2 of the first test: nine points on statement 2, one on statement 5, nothing struck.
    const Row& seven = rows[1 + 8 + 1];
    // Rows go by test, then topic, then position. Index 10 is the header, the eight rows of topic
    // 1 and one more, which is statement 2 of topic 2. The id in column 0 is not compared.
    EXPECT_EQ(seven[1], QStringLiteral("'=1+1"));
    EXPECT_EQ((Row{seven[2], seven[3]}), (Row{"self", ""}));
    // The role expected is looked up in the questionnaire, so the test follows the same table that
    // links statements to roles.
    EXPECT_EQ((Row{seven[4], seven[5], seven[6], seven[7], seven[8]}),
              (Row{"2", "2", QString::fromUtf8(questionnaire::roleShortName(questionnaire::roleOfStatement(2, 2))), "9",
                   "0"}));
    EXPECT_EQ(rows[1 + 7][8], QStringLiteral("1")); // topic 1, statement 8 struck
}

TEST_P(ThreeTestJournal, AWrongPassphraseReadsAndWritesNothing) {
    const QString file = output(QStringLiteral("kept.csv"));
    // A file already stands where the export is to go. Had the program opened its output before
    // checking the passphrase, this text would be gone. The file is closed so that its bytes are
    // on disk before the program starts.
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("earlier export");
    kept.close();
    const QByteArray before = place->digest();

    const Outcome listed = veltJournal(withJournal(path, {QStringLiteral("list")}), "wrong\n");
    EXPECT_EQ(listed.exitCode, 3);
    EXPECT_TRUE(listed.out.isEmpty());
    EXPECT_TRUE(listed.error.contains(QStringLiteral("неверный пароль")));
    const Outcome exported = veltJournal(withJournal(path, {QStringLiteral("export"), QStringLiteral("--format"),
                                                            QStringLiteral("csv"), QStringLiteral("--output"), file}),
                                         "wrong\n");
    EXPECT_EQ(exported.exitCode, 3);
    // The hash of the text written above stands for the whole file, so a shortened, extended or
    // replaced file would show.
    EXPECT_EQ(fileHash(file), QCryptographicHash::hash("earlier export", QCryptographicHash::Sha256));
    EXPECT_EQ(place->digest(), before);
}

// The folder of the output does not exist, and export is not expected to make it: the run ends
// with code 1.
TEST_P(ThreeTestJournal, AFailedExportLeavesNoFile) {
    const QString file = output(QStringLiteral("missing-folder/out.csv"));
    const Outcome run = veltJournal(withJournal(path, {QStringLiteral("export"), QStringLiteral("--format"),
                                                       QStringLiteral("csv"), QStringLiteral("--output"), file}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(file));
    // The pattern ends in a star, so a partial file with something added after .csv would be found
    // as well. Only the folder of place itself is searched.
    EXPECT_TRUE(QDir(place->file(QString())).entryList({QStringLiteral("*.csv*")}, QDir::Files).isEmpty());
}

// The command gets no --journal, so the variable alone leads to the journal, whether it holds a
// file path or a server address. The rest of the system environment is passed on, since the child
// process may need it to start.
TEST_P(ThreeTestJournal, IsFoundThroughTheEnvironmentLikeTheStationFindsIt) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELT_JOURNAL"), path);
    const Outcome listed =
        veltJournal({QStringLiteral("list"), QStringLiteral("--passphrase-stdin")}, Passphrase + "\n", environment);
    ASSERT_EQ(listed.exitCode, 0) << listed.error.toStdString();
    EXPECT_EQ(listLines(listed.out).size(), 4u);
}

TEST_P(ThreeTestJournal, ANewerVersionIsRefusedAndLeftUntouched) {
    {
        // The inner block ends the life of this direct access before the digest is taken, so the
        // change of the version is already part of the state that must stay the same.
        RawFile raw(path);
        raw.exec(QStringLiteral("UPDATE journal_schema SET version = 99"));
    }
    const QByteArray before = place->digest();
    const Outcome listed = veltJournal(withJournal(path, {QStringLiteral("list")}));
    EXPECT_EQ(listed.exitCode, 5);
    EXPECT_TRUE(listed.error.contains(QStringLiteral("более новой версией")));
    EXPECT_EQ(place->digest(), before);
}

// Tests of these fixtures written further down run on both engines too, because gtest pairs tests
// with their parameters at start-up, when all of them are registered.
INSTANTIATE_FOR_BOTH_ENGINES(VELTJournalInit);
INSTANTIATE_FOR_BOTH_ENGINES(ThreeTestJournal);

// Five files that exist but are no usable journal all give code 4, and each keeps its bytes. A
// file that is not there gives 7, so a mistyped path is told apart from damage.
TEST(VELTJournalFiles, ADamagedOrForeignFileIsRefusedAndLeftUntouched) {
    const JournalFolder folder;
    struct FileCase {
        QString name;
        // Returns void because the ASSERT macros inside need it. A failed ASSERT leaves only the
        // function, and the loop below goes on with whatever file there is.
        std::function<void(const QString&)> make;
    };
    const std::vector<FileCase> cases = {
        {"text.sqlite",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(8192, 'x'));
         }},
        {"empty.sqlite",
         [](const QString& p) {
             // Opening for writing makes a file of zero bytes. SQLite takes such a file for an
             // empty database and opens it without an error, so the refusal has to come from the
             // journal's own check.
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         }},
        {"other.sqlite", [](const QString& p) { RawFile(p).exec(QStringLiteral("CREATE TABLE notes (text TEXT)")); }},
        {"damaged.sqlite",
         [&](const QString& p) {
             createJournal(p, journal::SecretPassphrase(Passphrase), PwhashLimits::minimal());
             QFile f(p);
             // ReadWrite keeps the contents, while WriteOnly would cut the file to nothing. Only
             // the first 100 bytes are overwritten and all pages after them stay, so this case
             // differs from the empty file.
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(0);
             f.write(QByteArray(100, '\0')); // the database header
         }},
        {"nokeys.sqlite",
         [&](const QString& p) {
             createJournal(p, journal::SecretPassphrase(Passphrase), PwhashLimits::minimal());
             // The database is sound for SQLite and has the journal's tables, but no key is left
             // for the passphrase to open.
             RawFile(p).exec(QStringLiteral("DELETE FROM journal_keys"));
         }},
    };
    for (const FileCase& c : cases) {
        const QString path = folder.path(c.name);
        c.make(path);
        // Hashed after the file is made and before the program sees it, so the comparison covers
        // the program's run alone.
        const QByteArray before = fileHash(path);
        const Outcome listed = veltJournal(withJournal(path, {QStringLiteral("list")}));
        EXPECT_EQ(listed.exitCode, 4) << c.name.toStdString() << ": " << listed.error.toStdString();
        EXPECT_EQ(fileHash(path), before) << c.name.toStdString();
    }
    EXPECT_EQ(veltJournal(withJournal(folder.path(QStringLiteral("none.sqlite")), {QStringLiteral("list")})).exitCode,
              7);
}

TEST_P(ThreeTestJournal, ReportWritesOneTestAsAPdfAndNamesAnIdTheJournalDoesNotHave) {
    // The ids are made when the tests are written, so they have to be read from the first column
    // of list before a report can be asked for.
    const std::vector<QStringList> lines = listLines(veltJournal(withJournal(path, {QStringLiteral("list")})).out);
    ASSERT_EQ(lines.size(), 4u);
    const QString file = output(QStringLiteral("report.pdf"));
    const auto report = [&](const QString& id, const QString& to, const QByteArray& passphrase = Passphrase + "\n") {
        return veltJournal(
            withJournal(path, {QStringLiteral("report"), QStringLiteral("--id"), id, QStringLiteral("--output"), to}),
            passphrase);
    };
    const Outcome written = report(lines[3][0], file);
    ASSERT_EQ(written.exitCode, 0) << written.error.toStdString();
    const QString text = reports::testing::pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Фамилия Ёлкина-Щукина")));
    // The share is taken of all the points in a whole test: ten in each of 7 topics make 70, and
    // 12 of 70 is 17,14 %.
    EXPECT_TRUE(text.contains(QStringLiteral("Коллективист 12 17,14 % предпочитаемая")));
    EXPECT_GE(reports::testing::pdfPages(file), 3);

    const QString other = output(QStringLiteral("other.pdf"));
    const Outcome unknown = report(QStringLiteral("no-such-test"), other);
    EXPECT_EQ(unknown.exitCode, 8);
    EXPECT_TRUE(unknown.error.contains(QStringLiteral("«no-such-test»"))) << unknown.error.toStdString();
    // Code 3 although the id exists: a wrong passphrase is told apart from an unknown id, which
    // gives 8, and from an output that cannot be written, which gives 1.
    EXPECT_EQ(report(lines[1][0], other, "wrong\n").exitCode, 3);
    EXPECT_EQ(report(lines[1][0], output(QStringLiteral("missing/r.pdf"))).exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(other));
    // After three failed runs the one finished report is the only PDF in the folder. The star at
    // the end of the pattern also finds partial files with a longer name.
    EXPECT_EQ(QDir(place->file(QString())).entryList({QStringLiteral("*.pdf*")}, QDir::Files),
              QStringList{QStringLiteral("report.pdf")});
}

TEST_P(ThreeTestJournal, ExportXlsxWritesTheTestsAndTheAnswersWithTypedCellsAndTheFilters) {
    const QString file = output(QStringLiteral("tests.xlsx"));
    const QStringList base = {QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("xlsx"),
                              QStringLiteral("--output"), file};
    const Outcome run = veltJournal(withJournal(path, base));
    ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
    QJsonObject book = reports::testing::readXlsx(file);
    const QJsonObject wide = book[QStringLiteral("Тесты")].toObject();
    // Row 0 is the header here as in the CSV, so the first test is row 1. The sheet of answers
    // follows the count of csv-long: 1 + 8 * 17 = 137 rows.
    ASSERT_EQ(wide[QStringLiteral("rows")].toArray().size(), 4);
    EXPECT_EQ(book[QStringLiteral("Ответы")].toObject()[QStringLiteral("rows")].toArray().size(), 1 + 8 * (7 + 3 + 7));
    const QJsonObject code = reports::testing::xlsxCell(wide, 1, 2);
    EXPECT_EQ(code[QStringLiteral("type")].toString(), QStringLiteral("s"));
    // The apostrophe is there although the cell is already typed as text, so a code reads the same
    // in both export formats.
    EXPECT_EQ(code[QStringLiteral("value")].toString(), QStringLiteral("'=1+1"));
    EXPECT_EQ(reports::testing::xlsxCell(wide, 1, 3)[QStringLiteral("value")].toString(), QStringLiteral("self"));
    EXPECT_TRUE(reports::testing::xlsxCell(wide, 1, 6)[QStringLiteral("date")].toBool());
    EXPECT_EQ(reports::testing::xlsxCell(wide, 1, 11)[QStringLiteral("value")].toInt(), 10);
    // The type matters as well as the value: a 10 stored as text would look the same but would not
    // add up in a spreadsheet.
    EXPECT_EQ(reports::testing::xlsxCell(wide, 1, 11)[QStringLiteral("type")].toString(), QStringLiteral("n"));

    // Written over the first workbook. The header and the two tests of 2024-03-05 make 3 rows; the
    // test of the day before is left out.
    const Outcome filtered =
        veltJournal(withJournal(path, base + QStringList{QStringLiteral("--from"), QStringLiteral("2024-03-05")}));
    ASSERT_EQ(filtered.exitCode, 0) << filtered.error.toStdString();
    book = reports::testing::readXlsx(file);
    EXPECT_EQ(book[QStringLiteral("Тесты")].toObject()[QStringLiteral("rows")].toArray().size(), 3);
}

// Not run per engine: these states and messages exist only where the journal is on a server.
class VELTJournalServer : public ServerTest {};

TEST_F(VELTJournalServer, ADatabaseWithoutAJournalABadAddressAndAServerAwayAreToldApart) {
    const QString empty = place->location();
    const Outcome none = veltJournal(withJournal(empty, {QStringLiteral("list")}));
    EXPECT_EQ(none.exitCode, 7) << none.error.toStdString();
    EXPECT_TRUE(none.error.contains(QStringLiteral("нет журнала"))) << none.error.toStdString();

    // One table that is not the journal's turns the answer of list from 7, no journal here, into
    // 4, something else is here. It also makes init refuse the database as not empty.
    RawFile(empty).exec(QStringLiteral("CREATE TABLE notes (text TEXT)"));
    const Outcome foreign = veltJournal(withJournal(empty, {QStringLiteral("list")}));
    EXPECT_EQ(foreign.exitCode, 4) << foreign.error.toStdString();
    const Outcome notEmpty =
        veltJournal({QStringLiteral("init"), QStringLiteral("--journal"), empty, QStringLiteral("--passphrase-stdin")});
    EXPECT_EQ(notEmpty.exitCode, 6) << notEmpty.error.toStdString();
    EXPECT_TRUE(notEmpty.error.contains(QStringLiteral("не пуста"))) << notEmpty.error.toStdString();
    // The count is still 1, the notes table, so the refused init left no tables behind.
    EXPECT_EQ(RawFile(empty)
                  .value(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE "
                                        "table_schema = current_schema()"))
                  .toInt(),
              1);

    const ServerDatabase other;
    // Puts a password into the address itself. The program has to refuse that with code 2, point
    // to .pgpass and keep the password out of its message, which could end up in a log or on a
    // shared screen.
    const QString withPassword =
        other.location().replace(QStringLiteral("://postgres@"), QStringLiteral("://postgres:secret@"));
    const Outcome password = veltJournal(
        {QStringLiteral("init"), QStringLiteral("--journal"), withPassword, QStringLiteral("--passphrase-stdin")});
    EXPECT_EQ(password.exitCode, 2) << password.error.toStdString();
    EXPECT_TRUE(password.error.contains(QStringLiteral(".pgpass"))) << password.error.toStdString();
    EXPECT_FALSE(password.error.contains(QStringLiteral("secret")));
    // Asked through the address without the password. It also shows that the database is still
    // empty, which the last part of this test builds on.
    EXPECT_FALSE(journalThere(other.location()));

    // No journal is where nothing answers.
    const Outcome away =
        veltJournal(withJournal(QStringLiteral("postgresql://postgres@127.0.0.1:1/belbin"), {QStringLiteral("list")}));
    // A server that does not answer gives 1 and not 7, because nothing can be said about whether a
    // journal is there.
    EXPECT_EQ(away.exitCode, 1) << away.error.toStdString();
    EXPECT_TRUE(away.error.contains(QStringLiteral("сервер журнала недоступен"))) << away.error.toStdString();

    // The keys gone: a damaged journal, left as it is.
    const QString made = other.location();
    createJournal(made, journal::SecretPassphrase(Passphrase), PwhashLimits::minimal());
    RawFile(made).exec(QStringLiteral("DELETE FROM journal_keys"));
    const Outcome noKeys = veltJournal(withJournal(made, {QStringLiteral("list")}));
    EXPECT_EQ(noKeys.exitCode, 4) << noKeys.error.toStdString();
}

// A journal of version 1 made the way the first program made it, with the SQL of that version.
TEST(VELTJournalFiles, AJournalOfVersionOneIsReadAsItIsAndUpgradedOnlyByTheConductor) {
    const JournalFolder folder;
    const QString path = folder.path();
    makeOlderJournal(path, 1);
    const QByteArray before = fileHash(path);

    // Read as it is, its test, which no station signed, proves nothing yet: listed with what is in the clear.
    const Outcome listed = veltJournal(withJournal(path, {QStringLiteral("list")}));
    // Code 10 does not mean that nothing was printed: the lines are there, and the code says that
    // a test could not be confirmed.
    ASSERT_EQ(listed.exitCode, 10) << listed.error.toStdString();
    const std::vector<QStringList> lines = listLines(listed.out);
    ASSERT_EQ(lines.size(), 2u);
    // Only the first four cells are compared. The code and the surname are expected further down,
    // once the journal has been upgraded.
    EXPECT_EQ(lines[1].mid(0, 4), (QStringList{"old-test", "2024-02-01", "08:00:00", "old-station"}));
    EXPECT_TRUE(lines[1].last().contains(QStringLiteral("без подписи станции"))) << lines[1].last().toStdString();
    // The commands only read: the file is as it was.
    EXPECT_EQ(fileHash(path), before);
    // The station writes nothing into it and keeps the test in its outbox.
    EXPECT_EQ(writeTests(path, {{.code = "V2", .surname = "Новова"}}), QString());
    // The writer reported no failure just before, yet the file has not changed. An empty failure
    // text therefore does not prove that a test has reached the journal.
    EXPECT_EQ(fileHash(path), before);
    // A verb that may change the journal upgrades it, once the passphrase opened the key; the station then writes.
    const Outcome surnames = veltJournal(withJournal(path, {QStringLiteral("forget-surname"), QStringLiteral("--id"),
                                                            QStringLiteral("no-such-test"), QStringLiteral("--yes")}));
    // The id does not exist, so the verb itself changes nothing and ends with 8. Whatever is
    // different in the file afterwards comes from the upgrade, which is kept although the command
    // failed.
    EXPECT_EQ(surnames.exitCode, 8) << surnames.error.toStdString();
    // The upgrade accepted the test as it was, and it reads whole.
    const std::vector<QStringList> accepted = listLines(veltJournal(withJournal(path, {QStringLiteral("list")})).out);
    ASSERT_EQ(accepted.size(), 2u);
    EXPECT_EQ(accepted[1].mid(0, 10), (QStringList{"old-test", "2024-02-01", "08:00:00", "old-station", "V1", "self",
                                                   "", "Старова", "1", "9"}));
    // Only the beginning is compared, because the text goes on with the time of the upgrade.
    EXPECT_TRUE(accepted[1].last().startsWith(QStringLiteral("ок (принят при обновлении журнала ")))
        << accepted[1].last().toStdString();
    EXPECT_EQ(writeTests(path, {{.code = "V3", .surname = "Третьева"}}), QString());
    RawFile raw(path);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT version FROM journal_schema")).toInt(), journal::SchemaVersion);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'tests_by_start'")).toInt(), 1);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'team_names'")).toInt(), 1);
    // The header, old-test, V2 and V3. V2 had waited in the outbox since the write before the
    // upgrade and went in together with V3.
    EXPECT_EQ(listLines(veltJournal(withJournal(path, {QStringLiteral("list")})).out).size(), 4u);
}

TEST(VELTJournalCommandLine, UsageErrorsExitWithTwoAndHelpNamesCommandsOptionsAndExitCodes) {
    const JournalFolder folder;
    // A real journal is given with each wrong command, so code 2 can come only from the arguments
    // and not from a journal that was not found.
    const QString path = folder.make();
    const std::vector<QStringList> wrong = {
        {"frobnicate"},
        {"list", "--no-such-option"},
        {"list", "extra"},
        {"export", "--output", folder.path("x.csv")},
        {"export", "--format", "xml", "--output", folder.path("x.csv")},
        {"export", "--format", "csv"},
        {"export", "--format", "csv", "--output", folder.path("x.csv"), "--separator", "|"},
        {"export", "--format", "csv", "--output", folder.path("x.csv"), "--from", "05.03.2024"},
        {"report", "--output", folder.path("x.csv")},
        {"report", "--id", "some-id"},
    };
    for (const QStringList& arguments : wrong) {
        const Outcome run = veltJournal(withJournal(path, arguments));
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_FALSE(run.error.isEmpty());
    }
    // One check after the loop covers all the cases that name this output, also those where only
    // the last option is wrong.
    EXPECT_FALSE(QFileInfo::exists(folder.path("x.csv")));

    const Outcome help = veltJournal({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    const QString text = QString::fromUtf8(help.out);
    for (const char* word : {"init",
                             "list",
                             "export",
                             "report",
                             "backup",
                             "delete",
                             "forget-surname",
                             "team-name",
                             "passphrase",
                             "--journal",
                             "--passphrase-stdin",
                             "--format",
                             "--output",
                             "--from",
                             "--to",
                             "--code",
                             "--separator",
                             "--id",
                             "--yes",
                             "--team",
                             "--clear",
                             "--create-roles",
                             "--station-role",
                             "--conductor-role",
                             "sslrootcert",
                             "team-name: название команды",
                             "xlsx",
                             "VELT_JOURNAL",
                             "Коды завершения"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;
    }
    for (int code = 0; code <= 10; ++code) {
        // The two spaces on each side keep 1 from being found inside 10, so each code from 0 to 10
        // needs an entry of its own in the help.
        EXPECT_TRUE(text.contains(QStringLiteral("  %1  ").arg(code))) << code;
    }
}

TEST(VELTJournalCommandLine, VersionNamesTheProgramAndItsVersion) {
    const Outcome version = veltJournal({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    // The whole output is compared, line break included, so a script can read the version without
    // searching for it.
    EXPECT_EQ(version.out, QByteArray("VELTJournal 2.01\n"));
    EXPECT_TRUE(QString::fromUtf8(veltJournal({QStringLiteral("--help")}).out).contains(QStringLiteral("--version")));
}

TEST(VELTJournalCommandLine, AWrongOptionOrAnEmptyJournalIsToldInRussianAndNoJournalIsMade) {
    const JournalFolder home;
    // With the variable removed and both XDG folders inside a temporary one, a run that falls back
    // to a default place cannot reach the journal of the person running the tests.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VELT_JOURNAL"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path(QStringLiteral("config")));
    struct UsageCase {
        QStringList arguments;
        QString told;
    };
    // An unknown option is named without its value, so -bogus=1 is reported as -bogus. An option
    // of another command counts as unknown: report has no --team. An empty --journal is an error
    // in both spellings, as a word of its own and after the equals sign, and does not count as
    // left out.
    const std::vector<UsageCase> cases = {
        {{"list", "--bogus"}, "у команды list нет параметра «--bogus»"},
        {{"list", "-bogus=1"}, "у команды list нет параметра «-bogus»"},
        {{"report", "--team", "x"}, "у команды report нет параметра «--team»"},
        {{"export", "--format"}, "после «--format» нужно значение: FORMAT"},
        {{"list", "--passphrase-stdin=yes"}, "«--passphrase-stdin» пишется без значения"},
        {{"list", "--journal", "", "--passphrase-stdin"}, "--journal: пустое значение"},
        {{"init", "--journal=", "--passphrase-stdin"}, "--journal: пустое значение"},
        {{"export", "--format", "csv", "--output", home.path("x.csv"), "--journal", "", "--passphrase-stdin"},
         "--journal: пустое значение"},
    };
    for (const UsageCase& c : cases) {
        // The arguments go in as they are, without withJournal, since how --journal is given is
        // part of what is tested.
        const Outcome run = veltJournal(c.arguments, Passphrase + "\n", environment);
        EXPECT_EQ(run.exitCode, 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.error.contains(c.told))
            << c.arguments.join(' ').toStdString() << ": " << run.error.toStdString();
    }
    // The data folder was never made beforehand, so its absence shows that no case went on to
    // create a journal in the default place.
    EXPECT_FALSE(QFileInfo::exists(home.path(QStringLiteral("data"))));
    EXPECT_FALSE(QFileInfo::exists(home.path(QStringLiteral("x.csv"))));
}

int main(int argc, char** argv) {
    // The Qt classes used here, QProcess among them, expect an application object, so it is made
    // before any test runs and lives until the last one is done. It keeps a reference to argc, the
    // same variable from which gtest then removes its own flags.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
