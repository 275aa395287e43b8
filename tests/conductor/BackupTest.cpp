// SPDX-License-Identifier: GPL-3.0-or-later
// VELTJournal backup: a copy of the journal taken while a station writes, which VELTJournal opens as a journal, on
// both engines; and the outputs a copy never takes.

#include "journal/JournalReader.h"
#include "journal/TeamNames.h"
#include "tests/conductor/CommandRuns.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>

using namespace journal;
using namespace journal::testing;

namespace {

// Takes copies with the backup command and proves them by using each copy as a journal.
// WritingStation runs a separate process that stores tests and prints how many are finished, while
// listedTests reduces a listing to codes and completeness, so that copy and original can be
// compared. The finished count must be taken before the copy begins and the station stopped after
// it ends, because only tests finished by then are sure to be in the copy. The arguments built
// here leave out --passphrase-stdin, which withJournal would add.
QStringList backup(const QString& journal, const QString& output) {
    return {QStringLiteral("backup"), QStringLiteral("--journal"), journal, QStringLiteral("--output"), output};
}

// The code and completeness of every test VELTJournal lists in the journal at location.
std::map<QString, QString> listedTests(const QString& location) {
    const Outcome listed = veltJournal(withJournal(location, {QStringLiteral("list")}));
    EXPECT_EQ(listed.exitCode, 0) << listed.error.toStdString();
    std::map<QString, QString> tests;
    const QList<QByteArray> lines = listed.out.split('\n');
    // Starts at 1 to pass over the heading.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines[i].split('\t');
        // The code is the fifth cell and completeness the ninth, so a line needs at least nine;
        // the empty piece after the last line end is dropped here too. Tests with the same code
        // would fall together into one, so the cases give each its own.
        if (cells.size() > 8) {
            tests[QString::fromUtf8(cells[4])] = QString::fromUtf8(cells[8]);
        }
    }
    return tests;
}

// A station that keeps writing whole tests into the journal until the test tells it to stop.
class WritingStation {
public:
    WritingStation(const QString& location, const JournalPlace& place) : stop_(place.file(QStringLiteral("stop"))) {
        // The station is given the journal, the outbox and the path of the file whose appearance
        // tells it to stop.
        process_.start(QStringLiteral(WRITING_STATION), {location, place.outbox().path, stop_});
        EXPECT_TRUE(process_.waitForStarted());
    }
    // Waits until at least count tests are stored; returns how many are.
    int waitForFinished(int count) {
        // With a count of 0 this does not wait: it takes in the lines already received and
        // returns. The number may then lag behind the station but does not run ahead of it.
        while (finished_ < count) {
            // Lines already received are looked for first, since waitForReadyRead waits for new
            // data only. Thirty seconds without any, or the end of the process, fails the test
            // instead of hanging it.
            if (!process_.canReadLine() && !process_.waitForReadyRead(30000)) {
                ADD_FAILURE() << "the station stopped writing: " << process_.readAllStandardError().toStdString();
                return finished_;
            }
            readLines();
        }
        readLines();
        return finished_;
    }
    void stop() {
        // Creating the empty file is the whole signal; the station then ends by itself and must
        // return 0.
        EXPECT_TRUE(QFile(stop_).open(QIODevice::WriteOnly));
        EXPECT_TRUE(process_.waitForFinished(60000));
        EXPECT_EQ(process_.exitCode(), 0) << process_.readAllStandardError().toStdString();
    }

private:
    void readLines() {
        // Only whole lines are taken, so a number that has half arrived, the 1 of 12, is not
        // mistaken for the count.
        while (process_.canReadLine()) {
            const QByteArray line = process_.readLine().trimmed();
            EXPECT_TRUE(line.startsWith("finished ")) << line.toStdString();
            // The number is a running total and replaces the last one: "finished 12" gives 12 from
            // its tenth character on.
            finished_ = line.mid(9).toInt();
        }
    }

    QString stop_;
    QProcess process_;
    int finished_ = 0;
};

class JournalBackup : public EngineTest {};

TEST_P(JournalBackup, ACopyTakenWhileAStationWritesOpensAsAJournalWithEveryFinishedTest) {
    const QString journal = place->make();
    ASSERT_EQ(writeTests(journal, {{.code = "T-1", .surname = "Командная"}}, station(), place->outbox()), QString());
    ASSERT_EQ(writeTests(journal, {{.code = "T-2", .surname = "Командный"}}, station(), place->outbox()), QString());
    {
        const std::unique_ptr<JournalReader> reader =
            JournalReader::open(journal, journal::SecretPassphrase(Passphrase));
        QStringList ids;
        for (const StoredTest& test : reader->tests()) {
            ids << test.id;
        }
        ASSERT_EQ(TeamNames::assign(*reader, ids, QStringLiteral("Склад")), 2);
    }
    // From here on the name station hides the function station() used above.
    WritingStation station(journal, *place);
    // Makes sure that the loop over finished tests below has at least three to check.
    station.waitForFinished(3);

    const QString copy = place->file(QStringLiteral("copy.sqlite"));
    const int finishedBefore = station.waitForFinished(0);
    // The station is stopped only after the copy, so it writes all the while. No passphrase is asked: there is no
    // terminal and nothing on standard input.
    const Outcome run = veltJournal(backup(journal, copy), QByteArray());
    station.stop();
    ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();

    const std::map<QString, QString> copied = listedTests(copy);
    // If five were finished before the copy began, S-1 to S-5 must be in it and complete. Later
    // ones may be there or not, so they are not asked for.
    for (int test = 1; test <= finishedBefore; ++test) {
        const auto found = copied.find(QStringLiteral("S-%1").arg(test));
        ASSERT_NE(found, copied.end()) << test;
        EXPECT_EQ(found->second, QStringLiteral("1")) << test;
    }
    // Nothing but what the journal holds, and the copy is a journal the station writes into too.
    const std::map<QString, QString> original = listedTests(journal);
    for (const auto& [code, complete] : copied) {
        EXPECT_TRUE(original.count(code)) << code.toStdString();
    }
    // The team names come along, sealed as they were.
    const Outcome team = veltJournal(withJournal(
        copy, {QStringLiteral("team"), QStringLiteral("--team"), QStringLiteral("Склад"), QStringLiteral("--format"),
               QStringLiteral("csv"), QStringLiteral("--output"), place->file(QStringLiteral("team.csv"))}));
    EXPECT_EQ(team.exitCode, 0) << team.error.toStdString();
    const std::vector<Row> rows = readCsv(place->file(QStringLiteral("team.csv")), QLatin1Char(';'));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), (Row{"Роль", "Предпочитают", "Код 1", "Код 2"})); // the two tests of the team
    EXPECT_EQ(writeTests(copy, {{.code = "После", .surname = "Копии"}}), QString());
    // The code is new to the copy, so exactly one more is listed.
    EXPECT_EQ(listedTests(copy).size(), copied.size() + 1);
}

TEST_P(JournalBackup, ACopyNeverReplacesAFileNorGoesWhereNoFileCanBe) {
    const QString journal = place->make();
    const QString earlier = place->file(QStringLiteral("earlier.sqlite"));
    QFile kept(earlier);
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("an earlier copy");
    kept.close();
    const QByteArray before = place->digest();

    const Outcome existing = veltJournal(backup(journal, earlier));
    EXPECT_EQ(existing.exitCode, 6) << existing.error.toStdString();
    EXPECT_TRUE(existing.error.contains(QStringLiteral("уже есть"))) << existing.error.toStdString();
    // The contents are compared as well, since a refusal after the file had been emptied would
    // give the same message.
    EXPECT_EQ(fileHash(earlier), QCryptographicHash::hash("an earlier copy", QCryptographicHash::Sha256));

    // An empty name gives the folder itself.
    const Outcome folder = veltJournal(backup(journal, place->file(QString())));
    EXPECT_EQ(folder.exitCode, 2) << folder.error.toStdString();
    EXPECT_TRUE(folder.error.contains(QStringLiteral("это папка"))) << folder.error.toStdString();

    const Outcome missingFolder = veltJournal(backup(journal, place->file(QStringLiteral("missing/copy.sqlite"))));
    EXPECT_EQ(missingFolder.exitCode, 1) << missingFolder.error.toStdString();
    EXPECT_TRUE(missingFolder.error.contains(QStringLiteral("такой папки нет"))) << missingFolder.error.toStdString();

    EXPECT_EQ(place->digest(), before);
    // Shows that no refused copy left a partial or hidden file behind. On the server the journal
    // is not a file in this folder, so only the earlier copy is listed.
    EXPECT_EQ(QDir(place->file(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (place->engine() == Engine::Sqlite ? QStringList{"earlier.sqlite", "journal.sqlite"}
                                                 : QStringList{"earlier.sqlite"}));
}

INSTANTIATE_FOR_BOTH_ENGINES(JournalBackup);

// Needs a journal in a file, so it is not run for both engines.
TEST(JournalFileBackup, TheJournalItselfAndAMissingJournalAreRefused) {
    const JournalFolder folder;
    const QString journal = folder.make();
    const QByteArray before = fileHash(journal);
    // SQLite keeps its write-ahead log and rollback journal under these names beside the database,
    // and would take a copy put there for its own. They are refused whether or not such files
    // exist at the moment.
    for (const QString& output : {journal, journal + QStringLiteral("-wal"), journal + QStringLiteral("-journal")}) {
        const Outcome run = veltJournal(backup(journal, output));
        EXPECT_EQ(run.exitCode, 2) << output.toStdString() << ": " << run.error.toStdString();
        EXPECT_TRUE(run.error.contains(QStringLiteral("это файл журнала"))) << run.error.toStdString();
    }
    EXPECT_EQ(fileHash(journal), before);

    const Outcome missing =
        veltJournal(backup(folder.path(QStringLiteral("none.sqlite")), folder.path(QStringLiteral("copy.sqlite"))));
    EXPECT_EQ(missing.exitCode, 7) << missing.error.toStdString();
    // A missing journal must not leave an empty copy that looks like a good one.
    EXPECT_FALSE(QFileInfo::exists(folder.path(QStringLiteral("copy.sqlite"))));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
