// SPDX-License-Identifier: GPL-3.0-or-later
// The import verb run as a conductor runs it, on journals in files and on the server: a file the csv export wrote
// from one journal comes into another and reads back as it was, signed by the conductor's own station "импорт" and
// verified as any station's test; a file that breaks a rule is refused naming its line, column and reason, with
// nothing written; the tests a journal holds already are skipped and counted; and the audit holds the import.

#include "journal/JournalReader.h"
#include "tests/conductor/CommandRuns.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace journal;
using namespace journal::testing;

namespace {

// A test finished, one with a code a spreadsheet would take for a formula (the export guards it), one left after
// three topics, and one that ended after midnight.
std::vector<WrittenTest> sourceTests() {
    // Other tests lean on these values: the refusal cases look for the date 2024-03-06, the
    // surname Иванова and the empty end of К-3 in the exported text. К-4 runs from 23:50 to 0:10,
    // which makes its 1200 seconds only if the end is taken on the next day.
    return {{.code = "К-1", .surname = "Иванова"},
            {.code = "=2+2", .surname = "Петров", .date = {2024, 3, 6}, .totals = {11, 9, 9, 7, 9, 9, 8, 8}},
            {.code = "К-3", .surname = "Сидорова", .topics = 3, .finish = false, .start = {10, 0, 0, 0}},
            {.code = "К-4",
             .surname = "Орлов",
             .date = {2024, 3, 7},
             .durationSeconds = 20 * 60,
             .start = {23, 50, 0, 0},
             .end = {0, 10, 0, 0}}};
}

// Reads a journal with the conductor's passphrase. The map is ordered by id, so begin() names the
// same test on each call while the ids stay the same.
std::map<QString, StoredTest> testsById(const QString& location) {
    std::map<QString, StoredTest> byId;
    for (StoredTest& test : JournalReader::open(location, SecretPassphrase(Passphrase))->tests({}, true)) {
        // The key is copied before the test is moved from, since a pair builds its first member
        // first.
        byId.emplace(test.id, std::move(test));
    }
    return byId;
}

// EXPECT is used because a fatal assertion can return only from a void function; a file that does
// not open gives empty text here and a recorded failure.
QByteArray fileText(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The file is closed, and its text written out, when the QFile goes out of scope, so a command run
// after the call reads the whole of it. A failed ASSERT leaves this helper but not the test that
// called it.
void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(text);
}

// Gives each test a source journal holding the four tests, a file exported from it, and an empty
// target journal in a place of its own. The tests then import into the target and compare it with
// the source.
class ImportVerb : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base class returns from its SetUp alone, so without
        // this check the steps below would go on without the place they need.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        source = place->make();
        ASSERT_EQ(writeTests(source, sourceTests()), QString());
        exported = exportOf(source, QStringLiteral(";"));
        // The target gets a second place, so that its digest tells of changes to the target and is
        // not touched by work on the source.
        other.emplace(GetParam());
        ASSERT_EQ(other->problem(), QString());
        target = other->make();
    }

    QString exportOf(const QString& location, const QString& separator) const {
        // The file is named after the separator: a comma gives тесты2.csv, anything else
        // тесты1.csv. Exporting again with the same separator reuses the name, so a path kept from
        // an earlier call then leads to the newer export.
        const QString path = place->file(QStringLiteral("тесты%1.csv").arg(separator == QStringLiteral(",") ? 2 : 1));
        const Outcome run = veltJournal(
            withJournal(location, {QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("csv"),
                                   QStringLiteral("--separator"), separator, QStringLiteral("--output"), path}));
        EXPECT_EQ(run.exitCode, 0) << run.error.toStdString();
        return path;
    }

    // Leaves the exit code to the caller, since tests expect refusals here as well as successes.
    Outcome import(const QString& location, const QString& file) const {
        return veltJournal(
            withJournal(location, {QStringLiteral("import"), QStringLiteral("--format"), QStringLiteral("csv"), file}));
    }

    // The audit prints no header, and the empty piece after the last line end is dropped, so the
    // size of the result is the number of entries.
    QStringList auditLines(const QString& location) const {
        const Outcome audited = veltJournal(withJournal(location, {QStringLiteral("audit")}));
        EXPECT_EQ(audited.exitCode, 0) << audited.error.toStdString();
        return QString::fromUtf8(audited.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString source;
    QString exported;
    // Optional because it can be made only in SetUp, once the engine is known and the base class
    // has not skipped the test.
    std::optional<JournalPlace> other;
    QString target;
};

// Compares what the csv file carries over. The station is not compared with the original's: an
// imported test must name the import's station and verify under it. Kind and subject code are left
// to the test of observers' assessments.
void expectSameTest(const StoredTest& read, const StoredTest& written) {
    const std::string id = written.id.toStdString();
    EXPECT_TRUE(read.verified()) << id << ": " << read.problem.toStdString();
    EXPECT_EQ(read.station, QStringLiteral("импорт")) << id;
    EXPECT_EQ(read.code, written.code) << id;
    EXPECT_EQ(read.surname, written.surname) << id;
    EXPECT_EQ(read.dateText, written.dateText) << id;
    EXPECT_EQ(read.startText, written.startText) << id;
    EXPECT_EQ(read.endText, written.endText) << id;
    EXPECT_EQ(read.startedAt, written.startedAt) << id;
    EXPECT_EQ(read.durationSeconds, written.durationSeconds) << id;
    EXPECT_EQ(read.complete, written.complete) << id;
    EXPECT_EQ(read.totals, written.totals) << id;
    // Fatal, because the loop below indexes both lists by the size of the first.
    ASSERT_EQ(read.topics.size(), written.topics.size()) << id;
    for (std::size_t i = 0; i < read.topics.size(); ++i) {
        EXPECT_EQ(read.topics[i].topic, written.topics[i].topic) << id;
        EXPECT_EQ(read.topics[i].points, written.topics[i].points) << id;
        EXPECT_EQ(read.topics[i].struck, written.topics[i].struck) << id;
    }
}

} // namespace

TEST_P(ImportVerb, AFileExportedFromOneJournalReadsBackEqualInAnotherSignedByTheImport) {
    // Either separator the export writes, with its byte order mark and its guard against formulas.
    for (const QString& separator : {QStringLiteral(";"), QStringLiteral(",")}) {
        // Each separator needs an empty journal: in one shared by both, the second import would
        // find the four ids there and skip them.
        JournalPlace into(GetParam());
        ASSERT_EQ(into.problem(), QString());
        const QString location = into.make();
        const Outcome imported = import(location, exportOf(source, separator));
        ASSERT_EQ(imported.exitCode, 0) << imported.error.toStdString();
        EXPECT_TRUE(imported.error.contains(QStringLiteral("Импортировано: 4 теста; пропущено, уже были в журнале: 0 "
                                                           "тестов")))
            << imported.error.toStdString();

        const std::map<QString, StoredTest> written = testsById(source);
        const std::map<QString, StoredTest> read = testsById(location);
        ASSERT_EQ(read.size(), written.size());
        for (const auto& [id, test] : written) {
            // Checked before at(), which throws for an id that is not there and would end the test
            // without naming it.
            ASSERT_EQ(read.count(id), 1u) << id.toStdString();
            expectSameTest(read.at(id), test);
        }
        // The list verifies them as a station's, the audit holds the import and no person.
        const Outcome listed = veltJournal(withJournal(location, {QStringLiteral("list")}));
        EXPECT_EQ(listed.exitCode, 0) << listed.error.toStdString();
        const QStringList audit = auditLines(location);
        // The import is the single entry, so the list run just before leaves none.
        ASSERT_EQ(audit.size(), 1);
        const QStringList entry = audit.front().split(QLatin1Char('\t'));
        ASSERT_EQ(entry.size(), 4) << audit.front().toStdString();
        EXPECT_EQ(entry[2], QStringLiteral("импорт тестов"));
        EXPECT_TRUE(entry[3].startsWith(QStringLiteral("импортировано тестов: 4 (id: "))) << entry[3].toStdString();
        EXPECT_TRUE(entry[3].endsWith(QStringLiteral("пропущено, уже были в журнале: 0"))) << entry[3].toStdString();
        // Ids may stand in the audit, but surnames and codes may not. The last code is the one the
        // export guards with an apostrophe, and it is looked for in its plain form.
        for (const char* personal : {"Иванова", "Петров", "К-1", "=2+2"}) {
            EXPECT_FALSE(audit.front().contains(QString::fromUtf8(personal))) << personal;
        }
        // The conductor's station, approved by the conductor.
        const Outcome stations =
            veltJournal(withJournal(location, {QStringLiteral("stations"), QStringLiteral("list")}));
        ASSERT_EQ(stations.exitCode, 0) << stations.error.toStdString();
        const QStringList rows = QString::fromUtf8(stations.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A header line and one station. The second field of a row is the station's name; the
        // first is what the revoke command takes.
        ASSERT_EQ(rows.size(), 2) << stations.out.toStdString();
        EXPECT_EQ(rows[1].split(QLatin1Char('\t')).value(1), QStringLiteral("импорт")) << rows[1].toStdString();
    }
}

// Observers' assessments come in as what they are: of their kind, of the person they assessed, by their observer or
// by nobody named.
TEST_P(ImportVerb, ObserversAssessmentsReadBackAsAssessmentsOfTheSamePerson) {
    JournalPlace from(GetParam());
    ASSERT_EQ(from.problem(), QString());
    const QString assessed = from.make();
    // A person's own test, an assessment by the observer Н-2, and one whose observer gave no code.
    // Both assessments are of К-1, and the empty code must come through as empty without the file
    // being refused.
    ASSERT_EQ(writeTests(assessed, {{.code = "К-1", .surname = "Иванова"},
                                    {.code = "Н-2", .surname = "", .date = {2024, 3, 6}, .assessedCode = "К-1"},
                                    {.code = "", .surname = "", .date = {2024, 3, 7}, .assessedCode = "К-1"}}),
              QString());
    // This export takes the same file name as the one made in SetUp, so the path in "exported" is
    // of no use for the source's tests from here on.
    const Outcome imported = import(target, exportOf(assessed, QStringLiteral(";")));
    ASSERT_EQ(imported.exitCode, 0) << imported.error.toStdString();
    const std::map<QString, StoredTest> written = testsById(assessed);
    const std::map<QString, StoredTest> read = testsById(target);
    ASSERT_EQ(read.size(), 3u);
    for (const auto& [id, test] : written) {
        ASSERT_EQ(read.count(id), 1u) << id.toStdString();
        expectSameTest(read.at(id), test);
        EXPECT_EQ(read.at(id).kind, test.kind) << id.toStdString();
        EXPECT_EQ(read.at(id).subjectCode, test.subjectCode) << id.toStdString();
    }
}

// The imported tests are judged as any station's: a row changed behind the program's back fails its verification.
TEST_P(ImportVerb, AnImportedTestChangedBehindTheProgramsBackFailsItsVerification) {
    ASSERT_EQ(import(target, exported).exitCode, 0);
    const QString changed = testsById(target).begin()->first;
    // The change is made in SQL, past the program, so the test's signature is not renewed to match
    // the new station name.
    RawFile(target).exec(QStringLiteral("UPDATE tests SET station = 'класс-1' WHERE id = ?"), {changed});
    const Outcome listed = veltJournal(withJournal(target, {QStringLiteral("list")}));
    EXPECT_EQ(listed.exitCode, 10) << listed.error.toStdString();
    const std::map<QString, StoredTest> read = testsById(target);
    for (const auto& [id, test] : read) {
        // The comparison works both ways: the changed test must fail, and the other three must
        // still verify.
        EXPECT_EQ(test.verified(), id != changed) << id.toStdString() << ": " << test.problem.toStdString();
    }
}

TEST_P(ImportVerb, TestsTheJournalHoldsAreSkippedAndCountedAndTheNumbersContinue) {
    ASSERT_EQ(import(target, exported).exitCode, 0);
    const Outcome again = import(target, exported);
    // A file with nothing new in it is a success, not an error.
    ASSERT_EQ(again.exitCode, 0) << again.error.toStdString();
    EXPECT_TRUE(again.error.contains(QStringLiteral("Импортировано: 0 тестов; пропущено, уже были в журнале: 4 теста")))
        << again.error.toStdString();
    // A test deleted comes back under numbers after those of the deleted one, and nothing reads as dropped.
    const QString deleted = testsById(target).begin()->first;
    ASSERT_EQ(veltJournal(withJournal(target, {QStringLiteral("delete"), QStringLiteral("--id"), deleted,
                                               QStringLiteral("--yes")}))
                  .exitCode,
              0);
    const Outcome back = import(target, exported);
    ASSERT_EQ(back.exitCode, 0) << back.error.toStdString();
    // Three of the four ids are still there after the deletion, so one test is written and three
    // are skipped.
    EXPECT_TRUE(back.error.contains(QStringLiteral("Импортировано: 1 тест; пропущено, уже были в журнале: 3 теста")))
        << back.error.toStdString();
    const std::map<QString, StoredTest> read = testsById(target);
    ASSERT_EQ(read.size(), 4u);
    for (const auto& [id, test] : read) {
        EXPECT_TRUE(test.verified()) << id.toStdString() << ": " << test.problem.toStdString();
    }
    // Into the journal it came from: every test is there already, and nothing is written.
    const Outcome home = import(source, exported);
    ASSERT_EQ(home.exitCode, 0) << home.error.toStdString();
    EXPECT_TRUE(home.error.contains(QStringLiteral("Импортировано: 0 тестов"))) << home.error.toStdString();
    const QStringList audit = auditLines(target);
    // Four commands that could change the target have run: two imports, a deletion and a third
    // import. Three entries are expected, and the third must be that of the last import, naming
    // the one test it brought back.
    ASSERT_EQ(audit.size(), 3) << audit.join('\n').toStdString();
    EXPECT_TRUE(audit[2].endsWith(
        QStringLiteral("импортировано тестов: 1 (id: %1); пропущено, уже были в журнале: 3").arg(deleted)))
        << audit[2].toStdString();
}

TEST_P(ImportVerb, TheImportsStationRevokedRefusesTheImportWithNothingWritten) {
    ASSERT_EQ(import(target, exported).exitCode, 0);
    const Outcome stations = veltJournal(withJournal(target, {QStringLiteral("stations"), QStringLiteral("list")}));
    const QString station =
        QString::fromUtf8(stations.out).split(QLatin1Char('\n')).value(1).section(QLatin1Char('\t'), 0, 0);
    ASSERT_EQ(
        veltJournal(withJournal(target, {QStringLiteral("stations"), QStringLiteral("revoke"), station})).exitCode, 0);
    // The tests imported before stay valid; new ones would not be, so none is written.
    const QByteArray before = other->digest();
    QByteArray text = fileText(exported);
    for (const auto& [id, test] : testsById(source)) {
        // The ids must be new to the journal. Under their old ids the tests would count as already
        // held, and the import would have nothing to sign with the revoked station.
        text.replace(id.toUtf8(), "новый-" + id.toUtf8());
    }
    const QString renamed = place->file(QStringLiteral("новые.csv"));
    writeFile(renamed, text);
    const Outcome refused = import(target, renamed);
    EXPECT_EQ(refused.exitCode, 1) << refused.error.toStdString();
    EXPECT_TRUE(
        refused.error.contains(QStringLiteral("тесты не импортированы: станция импорта в этом журнале отозвана")))
        << refused.error.toStdString();
    // The digest was taken after the revocation, which itself changes the journal, so equality
    // here speaks of the refused import alone.
    EXPECT_EQ(other->digest(), before);
    for (const auto& [id, test] : testsById(target)) {
        EXPECT_TRUE(test.verified()) << id.toStdString() << ": " << test.problem.toStdString();
    }
}

TEST_P(ImportVerb, AFileThatBreaksARuleIsRefusedNamingWhereAndWhyWithNothingWritten) {
    struct Refusal {
        const char* name;
        std::function<QByteArray(QByteArray)> edit;
        const char* told;
    };
    // The export's lines: the header, then the tests in the order of their start: К-1, К-3, =2+2, К-4.
    const auto replaceInLine = [](int line, const QByteArray& from, const QByteArray& to) {
        // Lines are counted from 1, as in the refusals. The capture copies the line number and
        // both texts, because the edit runs long after the arguments of this call are gone. The
        // check catches an edit that no longer matches what the export writes.
        return [=](QByteArray text) {
            QList<QByteArray> lines = text.split('\n');
            const qsizetype at = lines[line - 1].indexOf(from);
            EXPECT_GE(at, 0) << from.toStdString();
            lines[line - 1].replace(at, from.size(), to);
            return lines.join('\n');
        };
    };
    const std::vector<Refusal> cases = {
        {"aRequiredColumnMissing", replaceInLine(1, ";T7S8_struck;", ";T7S8_x;"),
         "строка 1, столбец T7S8_struck: в файле нет этого обязательного столбца"},
        {"aDateNoCalendarHas", replaceInLine(4, ";2024-03-06;", ";2024-02-30;"),
         "строка 4, столбец date: дата должна быть записана как ГГГГ-ММ-ДД"},
        {"completeAsAWord", replaceInLine(3, ";;;0;", ";;;да;"),
         "строка 3, столбец complete: отметка о завершении должна быть 1"},
        {"anEmptySurname", replaceInLine(2, ";Иванова;", ";;"),
         "строка 2, столбец surname: фамилия обследуемого не указана"},
        {"theSameIdTwice",
         [](QByteArray text) {
             QList<QByteArray> lines = text.split('\n');
             lines.insert(3, lines[1]);
             return lines.join('\n');
         },
         "строка 4, столбец id: этот идентификатор уже есть у теста в строке 2"},
    };
    const QByteArray exportedText = fileText(exported);
    // One digest serves all the cases below, since none of them may change the target.
    const QByteArray before = other->digest();
    for (const Refusal& c : cases) {
        const QString file = place->file(QStringLiteral("%1.csv").arg(QLatin1String(c.name)));
        writeFile(file, c.edit(exportedText));
        const Outcome refused = import(target, file);
        EXPECT_EQ(refused.exitCode, 11) << c.name << ": " << refused.error.toStdString();
        EXPECT_TRUE(refused.error.contains(QString::fromUtf8(c.told))) << c.name << ": " << refused.error.toStdString();
        EXPECT_TRUE(refused.error.contains(QStringLiteral("ничего не записано"))) << c.name;
        // A refusal gives the place and the rule, never a surname from the file, even when the
        // surname column is at fault.
        for (const char* personal : {"Иванова", "Петров", "Сидорова"}) {
            EXPECT_FALSE(refused.error.contains(QString::fromUtf8(personal))) << c.name << ": " << personal;
        }
        EXPECT_EQ(other->digest(), before) << c.name;
    }
    // The exit codes tell the causes apart: 11 for a file that breaks a rule, 1 for a file that
    // cannot be read, 2 for a command line without its format.
    const Outcome missing = import(target, place->file(QStringLiteral("нет такого.csv")));
    EXPECT_EQ(missing.exitCode, 1) << missing.error.toStdString();
    EXPECT_TRUE(missing.error.contains(QStringLiteral("не прочитан"))) << missing.error.toStdString();
    const Outcome noFormat = veltJournal(withJournal(target, {QStringLiteral("import"), exported}));
    EXPECT_EQ(noFormat.exitCode, 2) << noFormat.error.toStdString();
    EXPECT_EQ(other->digest(), before);
}

// The tests above take the engine as a parameter and run only through this line, once for each
// engine.
INSTANTIATE_FOR_BOTH_ENGINES(ImportVerb);

int main(int argc, char** argv) {
    // Made before the tests run and kept until they end, because Qt expects an application object
    // to exist while its services are in use.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
