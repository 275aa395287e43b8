// SPDX-License-Identifier: GPL-3.0-or-later
// The station's writer on real journal files: what a test leaves, that it is sealed, that a step written
// twice is kept once, and that every fault is reported once and spares what was written before.

#include "common/SettingsKeys.h"
#include "journal/Crypto.h"
#include "journal/JournalError.h"
#include "journal/JournalLocation.h"
#include "journal/JournalReader.h"
#include "journal/Outbox.h"
#include "journal/SealedStep.h"
#include "journal/Signing.h"
#include "tests/support/JournalFiles.h"
#include "tests/support/PrivateFoldersMain.h"
#include "tests/support/ScratchMount.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include <unistd.h>

using namespace journal;
using namespace journal::testing;

namespace {

// As the conductor reads them, once the stations that wrote them are approved.
std::vector<StoredTest> readAll(const QString& path) {
    // Approving writes into the journal, so a test that compares the file's bytes must do so
    // before calling this, and the file must accept writes again by then.
    approveStations(path);
    return JournalReader::open(path, journal::SecretPassphrase(Passphrase))->tests({}, true);
}

// A writer whose signals are counted: steps lost, steps waiting in the outbox at a result, a file changed, a
// journal of another key.
struct WatchedWriter {
    // The spies connect to the writer before any step is given to it, so no signal of the test is
    // missed.
    explicit WatchedWriter(const QString& path, const OutboxSettings& outbox = {})
        : writer(path, station(), outbox), failures(&writer, &StationJournal::writeFailed),
          waiting(&writer, &StationJournal::resultWaiting), changes(&writer, &StationJournal::journalFileChanged),
          keyChanges(&writer, &StationJournal::journalKeyChanged) {}
    // Flushes the writer, then lets this thread handle the events posted to it meanwhile; the
    // counts are meant to be read after this. The result of flush is dropped, so it also serves
    // tests where the journal refuses steps. A test that needs delivery asserts flush or
    // waitUntilDelivered itself.
    void settle() {
        writer.flush();
        QCoreApplication::processEvents();
    }
    // Must stay the first member: members are built in the order of declaration, and each spy
    // connects to the finished writer.
    StationJournal writer;
    QSignalSpy failures;
    QSignalSpy waiting;
    QSignalSpy changes;
    QSignalSpy keyChanges;
};

// Quick retries, and an outbox away from the journal's disk.
OutboxSettings quickRetries(const JournalFolder& folder) {
    return quickOutbox(folder.path(QStringLiteral("outbox.sqlite")));
}

void expectWholeTest(const StoredTest& test) {
    EXPECT_TRUE(test.complete);
    // Guards the indexing below. It returns only from this helper, so the calling test goes on
    // after a failure here.
    ASSERT_EQ(test.topics.size(), 7u);
    for (int topic = 1; topic <= 7; ++topic) {
        // Topic n must stand at index n - 1, topic 7 at 6, so this checks the order as well as the
        // presence.
        EXPECT_EQ(test.topics[static_cast<std::size_t>(topic - 1)].topic, topic);
        EXPECT_EQ(test.topics[static_cast<std::size_t>(topic - 1)].points, answered(topic).points);
    }
    EXPECT_EQ(test.totals, finished().totals);
}

// Fills the file system at path until no byte more fits.
void fillUp(const QString& path) {
    QFile filler(path);
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // QFile buffers what it is given, so a write can succeed on a full disk. The flush makes the
    // file system answer, and the loop ends at the first short write or failed flush.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
}

} // namespace

// The station's writer on both engines.
class StationJournalOn : public EngineTest {};

TEST_P(StationJournalOn, KeepsWholeAbandonedAndRestartedTestsAsTheyHappened) {
    const QString path = place->make();
    {
        // The inner block ends the writer before the journal is read, so the checks rest on what
        // was stored and not on a writer still at work.
        StationJournal writer(path, station(), place->outbox());
        writeWholeTest(writer, {.code = "К-01", .surname = "Иванова", .start = {9, 0, 0, 0}});
        // Abandoned after three topics, then begun again from the About box and finished.
        writeWholeTest(writer,
                       {.code = "К-02", .surname = "Петров", .topics = 3, .finish = false, .start = {10, 0, 0, 0}});
        // Same code and surname as the abandoned test, twenty minutes later: this must become a
        // third test with its own id, not a continuation of the second.
        writeWholeTest(writer, {.code = "К-02", .surname = "Петров", .start = {10, 20, 0, 0}});
        ASSERT_TRUE(writer.flush());
        EXPECT_EQ(writer.failure(), QString());
    }

    const std::vector<StoredTest> tests = readAll(path);
    // The indexes below rely on the order of starting: 9:00, 10:00 and 10:20.
    ASSERT_EQ(tests.size(), 3u);
    const StoredTest& whole = tests[0];
    EXPECT_EQ(whole.code, QStringLiteral("К-01"));
    EXPECT_EQ(whole.surname, QStringLiteral("Иванова"));
    EXPECT_EQ(whole.station, QStringLiteral("station-7"));
    EXPECT_EQ(whole.programVersion, QStringLiteral("2.01"));
    EXPECT_EQ(whole.dateText, QStringLiteral("05.03.2024"));
    EXPECT_EQ(whole.startedAt.date(), QDate(2024, 3, 5));
    EXPECT_EQ(whole.startedAt.time(), QTime(9, 0, 0));
    // The tests run in Moscow time: the moment keeps its offset.
    EXPECT_EQ(whole.startedAt.offsetFromUtc(), 3 * 3600);
    {
        // Read past the reader, to see the moment as it is stored, with its milliseconds and
        // offset, before any parsing.
        RawFile raw(path);
        EXPECT_EQ(raw.value(QStringLiteral("SELECT started_at FROM tests ORDER BY started_at")).toString(),
                  QStringLiteral("2024-03-05T09:00:00.000+03:00"));
    }
    EXPECT_TRUE(whole.complete);
    EXPECT_EQ(whole.endText, QStringLiteral("9:31:40"));
    // The duration is stored as given and not worked out from the start: finished() brings 16 min
    // 38 s, or 998 s, while 9:00:00 to 9:31:40 would be 1900 s.
    EXPECT_EQ(whole.durationSeconds, 16 * 60 + 38);
    EXPECT_EQ(whole.totals, finished().totals);
    ASSERT_EQ(whole.topics.size(), 7u);
    for (int topic = 1; topic <= 7; ++topic) {
        const StoredTopic& stored = whole.topics[static_cast<std::size_t>(topic - 1)];
        EXPECT_EQ(stored.topic, topic);
        EXPECT_EQ(stored.points, answered(topic).points);
        EXPECT_EQ(stored.struck, answered(topic).struck);
        EXPECT_TRUE(stored.answeredAt.isValid());
    }

    const StoredTest& abandoned = tests[1];
    // No finishing step was written, so totals and the finishing moment stay unset; the three
    // answered topics are kept all the same.
    EXPECT_FALSE(abandoned.complete);
    EXPECT_FALSE(abandoned.totals.has_value());
    EXPECT_FALSE(abandoned.finishedAt.isValid());
    ASSERT_EQ(abandoned.topics.size(), 3u);
    EXPECT_EQ(abandoned.topics.back().topic, 3);

    EXPECT_TRUE(tests[2].complete);
    EXPECT_EQ(tests[2].code, QStringLiteral("К-02"));
    EXPECT_NE(tests[2].id, abandoned.id);
    EXPECT_EQ(tests[2].topics.size(), 7u);
}

TEST_P(StationJournalOn, KeepsTheTopicsOfAStationKilledInTheMiddleOfATest) {
    const QString path = place->make();
    QProcess station;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Gives the driver a data folder inside the test's own place, so whatever it keeps there does
    // not mix with the data of this process.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), place->file(QStringLiteral("data")));
    station.setProcessEnvironment(environment);
    // The second argument is the number of topics the driver answers before it dies.
    station.start(QStringLiteral(STATION_WRITER_DRIVER), {path, QStringLiteral("3")});
    ASSERT_TRUE(station.waitForFinished(30000));
    // A crash exit means the process was ended by a signal, so no destructor had a chance to write
    // something late. The line on its output shows that it got as far as writing first.
    EXPECT_EQ(station.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(station.readAllStandardOutput(), "written\n");

    const std::vector<StoredTest> tests = readAll(path);
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_FALSE(tests[0].complete);
    EXPECT_EQ(tests[0].surname, QStringLiteral("Убитый"));
    ASSERT_EQ(tests[0].topics.size(), 3u);
    for (int topic = 1; topic <= 3; ++topic) {
        EXPECT_EQ(tests[0].topics[static_cast<std::size_t>(topic - 1)].points, answered(topic).points);
    }
}

TEST_P(StationJournalOn, LeavesNoCodeOrSurnameReadableInTheJournal) {
    const QString path = place->make();
    StationJournal writer(path, station(), place->outbox());
    // Both values are plain ASCII, so their bytes are the same in UTF-8 and a simple byte search
    // would find them if they were stored unsealed.
    writeWholeTest(writer, {.code = "CODE-4471", .surname = "Zybrowsky"});
    writer.flush();
    const QByteArray bytes = place->stored();
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.contains("CODE-4471"));
    EXPECT_FALSE(bytes.contains("Zybrowsky"));
    // The station's name is stored in clear. Finding it proves that the bytes searched really hold
    // the test; otherwise the two checks above could pass on the wrong bytes.
    EXPECT_TRUE(bytes.contains("station-7"));
}

TEST_P(StationJournalOn, KeepsAStepWrittenTwiceOnce) {
    const QString path = place->make();
    {
        StationJournal writer(path, station(), place->outbox());
        writer.testBegun(begun("К-03", "Сидоров"));
        writer.topicAnswered(answered(1));
        // The repeated step carries other points, so the result tells which of the two was kept:
        // the first must win, not the last.
        belbin::TopicAnswered retried = answered(1);
        retried.points = {1, 1, 1, 1, 1, 1, 1, 3};
        writer.topicAnswered(retried);
        for (int topic = 2; topic <= 7; ++topic) {
            writer.topicAnswered(answered(topic));
        }
        writer.testFinished(finished());
        // The same for the end of the test: these reversed totals must not replace the ones
        // written a line before.
        writer.testFinished(finished({8, 7, 6, 5, 4, 3, 2, 1}));
        writer.flush();
        EXPECT_EQ(writer.failure(), QString());
    }
    const std::vector<StoredTest> tests = readAll(path);
    ASSERT_EQ(tests.size(), 1u);
    ASSERT_EQ(tests[0].topics.size(), 7u) << tests[0].problem.toStdString();
    EXPECT_EQ(tests[0].topics[0].points, answered(1).points);
    EXPECT_EQ(tests[0].totals, finished().totals);
    RawFile raw(path);
    // Eight topic steps were written and seven rows may remain. Counting the rows directly also
    // rules out a duplicate that the reader might hide.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM topics")).toInt(), 7);
}

// What one column of a written test must hold, as another program reads it.
struct ColumnHolds {
    // Tells readBack() how to turn the stored value into the bytes of expected: Clear is taken as
    // it stands, the two time kinds are parsed and printed again, and Sealed is decrypted.
    enum Kind { Clear, Moment, TimeOfDay, Sealed };
    const char* query;
    Kind kind;
    QByteArray expected; // the clear text, the moment as "yyyy-MM-dd hh:mm:ss", the time as "hh:mm:ss"
    // Where a sealed value is bound: the step and the column; it opens nowhere else.
    int step = 0;
    const char* column = "";
};

// The test's own key, opened as the conductor opens it: with the passphrase, from the test's sealed key.
SecretBytes openedTestKey(const QString& location) {
    const std::unique_ptr<JournalConnection> connection =
        JournalConnection::openForReading(location, ReadAccess::ReadOnly);
    const StoredKeys keys = loadKeys(*connection);
    // The chain goes from the passphrase to the journal's secret key, from that to the test's key,
    // and from that to the sealed columns.
    CryptoResult<SecretBytes> secretKey = openSecretKey(keys, SecretPassphrase(Passphrase));
    EXPECT_TRUE(secretKey);
    // The opened key is put into this buffer, which must have its full size before the call; the
    // buffer is what the caller receives.
    SecretBytes room(TestKeyBytes);
    const OpenedTestKey testKey =
        openTestKey(RawFile(location).value(QStringLiteral("SELECT sealed_key FROM tests")).toByteArray(),
                    keys.publicKey, *secretKey, room);
    EXPECT_TRUE(testKey);
    return room;
}

QByteArray readBack(const QVariant& stored, const ColumnHolds& holds, const SecretBytes& testKey,
                    const QString& location) {
    switch (holds.kind) {
    case ColumnHolds::Moment:
        // Parsing and printing again makes the comparison independent of how an engine spells the
        // moment. Milliseconds and offset are not printed, so they are not compared here.
        return QDateTime::fromString(stored.toString(), Qt::ISODateWithMs).toString("yyyy-MM-dd hh:mm:ss").toUtf8();
    case ColumnHolds::TimeOfDay:
        // Only the time of day is compared; the date of the finishing moment is left out.
        return QDateTime::fromString(stored.toString(), Qt::ISODateWithMs).time().toString("hh:mm:ss").toUtf8();
    case ColumnHolds::Sealed: {
        RawFile raw(location);
        // The place a value is bound to consists of the journal, the test, the step and the
        // column. All four are rebuilt here from the stored rows and the table entry, and a
        // difference in one of them makes the decryption fail.
        const QByteArray journal =
            journalId(raw.value(QStringLiteral("SELECT public_key FROM journal_keys")).toByteArray());
        const QString testId = raw.value(QStringLiteral("SELECT id FROM tests")).toString();
        const std::optional<QByteArray> plain = decryptBound(
            stored.toByteArray(), testKey, boundPlace(journal, testId, holds.step, QString::fromLatin1(holds.column)));
        EXPECT_TRUE(plain);
        // A failed decryption has been recorded above; the empty array then makes the comparison
        // fail too, instead of reading a value that is not there.
        return plain.value_or(QByteArray());
    }
    // Clear leaves the switch for the return below it, which also gives the function a value on
    // every path.
    case ColumnHolds::Clear:
        break;
    }
    return stored.toString().toUtf8();
}

// Every value of a test is bound to its statement by its column's name: each column reads back as its own
// value, so two values given each other's places would show here.
TEST_P(StationJournalOn, PutsEachValueOfATestInItsOwnColumn) {
    const QString path = place->make();
    {
        StationJournal writer(path, station(), place->outbox());
        writer.testBegun(begun("CODE-19", "Столбцова"));
        // A single topic is enough and is needed: the queries below have no WHERE and must find
        // one row in each table. The writer does not demand topics 1 and 2 first.
        writer.topicAnswered(answered(3));
        writer.testFinished(finished());
        ASSERT_TRUE(writer.flush(10000));
        ASSERT_EQ(writer.failure(), QString());
    }
    const SecretBytes testKey = openedTestKey(path);
    // Encoded with the functions of the journal itself, so the decrypted columns can be compared
    // byte for byte.
    const QByteArray totals = encodeTotals(finished().totals);
    const QByteArray answers = encodeAnswers(answered(3).points, answered(3).struck);
    // A sealed entry also names its step: the Begun and Finished constants for the ends of the
    // test, the topic's own number, here 3, for answers. The 998 seconds are the time from 9:15:02
    // to 9:31:40.
    const std::vector<ColumnHolds> columns = {
        {"SELECT station FROM tests", ColumnHolds::Clear, "station-7"},
        {"SELECT program_version FROM tests", ColumnHolds::Clear, "2.01"},
        {"SELECT date_text FROM tests", ColumnHolds::Clear, "05.03.2024"},
        {"SELECT start_text FROM tests", ColumnHolds::Clear, "9:15:02"},
        {"SELECT started_at FROM tests", ColumnHolds::Moment, "2024-03-05 09:15:02"},
        {"SELECT code FROM tests", ColumnHolds::Sealed, "CODE-19", SealedStep::Begun, "code"},
        {"SELECT surname FROM tests", ColumnHolds::Sealed, "Столбцова", SealedStep::Begun, "surname"},
        {"SELECT end_text FROM tests", ColumnHolds::Clear, "9:31:40"},
        {"SELECT finished_at FROM tests", ColumnHolds::TimeOfDay, "09:31:40"},
        {"SELECT duration_s FROM tests", ColumnHolds::Clear, "998"},
        {"SELECT totals FROM tests", ColumnHolds::Sealed, totals, SealedStep::Finished, "totals"},
        {"SELECT topic FROM topics", ColumnHolds::Clear, "3"},
        {"SELECT answers FROM topics", ColumnHolds::Sealed, answers, 3, "answers"},
    };
    RawFile raw(path);
    for (const ColumnHolds& column : columns) {
        EXPECT_EQ(readBack(raw.value(QString::fromLatin1(column.query)), column, testKey, path), column.expected)
            << column.query;
    }
}

// What an outbox of the first version kept of a step: its values in the order of its statement's columns.
QByteArray asFirstVersionKept(int step, const QByteArray& kept) {
    // The order of the names is the format itself, since the old form stores no names. The
    // finishing step has its id last, while the beginning has it first.
    static const std::map<int, QStringList> columns = {
        {SealedStep::Begun,
         {"id", "station", "program_version", "date_text", "start_text", "started_at", "sealed_key", "code",
          "surname"}},
        {1, {"test_id", "topic", "answered_at", "answers"}},
        {SealedStep::Finished, {"end_text", "finished_at", "duration_s", "totals", "id"}},
    };
    // The present form is a CBOR map from column name to value; the result is a CBOR array of the
    // same values without the names.
    const QCborMap named = QCborValue::fromCbor(kept).toMap();
    QCborArray inOrder;
    // All topic steps share the entry under 1, so step 5 is looked up as 1, while the beginning
    // and the end have entries of their own.
    for (const QString& column : columns.at(step == SealedStep::Begun || step == SealedStep::Finished ? step : 1)) {
        inOrder.append(named.value(column));
    }
    return QCborValue(inOrder).toCbor();
}

// A station updated while its outbox held steps still sends them.
TEST_P(StationJournalOn, SendsTheStepsAnOutboxOfTheFirstVersionKept) {
    const QString path = place->make();
    const OutboxSettings settings = place->outbox();
    {
        // The journal is opened first because the test's key has to be sealed to the journal's
        // public key, as a station would do it.
        const std::unique_ptr<JournalConnection> journal = JournalConnection::openExisting(path);
        const QByteArray publicKey = loadKeys(*journal).publicKey;
        const SecretBytes testKey = makeTestKey();
        const BeginStep begin{"old-outbox-test", "station-7", "2.01", "2024-03-05T09:15:02.000+03:00",
                              "05.03.2024",      "9:15:02",   "К-40", "Хранимова"};
        // Sealed as that version sealed them: with the test's key alone, bound to nothing, and signed by nobody.
        Outbox outbox(settings.path);
        // The seal functions build complete rows, including the sealed test key. The values they
        // bound to a place are then overwritten with encryptValue(), which is given the key alone.
        SealedStep begun = sealBegun(begin, testKey, publicKey);
        std::get<BegunRow>(begun.row).code = encryptValue(begin.code, testKey);
        std::get<BegunRow>(begun.row).surname = encryptValue(begin.surname, testKey);
        outbox.keep(path, begun);
        // The steps are kept in the order of the test, one beginning, seven topics and one end, as
        // they have to be sent in that order.
        for (int topic = 1; topic <= 7; ++topic) {
            const QByteArray answers = encodeAnswers(answered(topic).points, answered(topic).struck);
            SealedStep step =
                sealTopic({begin.testId, topic, "2024-03-05T09:16:00.000+03:00", answers}, testKey, publicKey);
            std::get<TopicRow>(step.row).answers = encryptValue(answers, testKey);
            outbox.keep(path, step);
        }
        const QByteArray totals = encodeTotals(finished().totals);
        SealedStep end =
            sealFinished({begin.testId, "9:31:40", "2024-03-05T09:31:40.000+03:00", 998, totals}, testKey, publicKey);
        std::get<FinishedRow>(end.row).totals = encryptValue(totals, testKey);
        // The last of the nine steps. The block then closes the outbox before its rows are
        // rewritten from outside.
        outbox.keep(path, end);
    }
    {
        RawFile raw(settings.path);
        // The values are read as hex, so their bytes cannot contain the line breaks and bars at
        // which the rows are split below.
        const QByteArray kept = raw.rows(QStringLiteral("SELECT number, step, hex(step_values) FROM outbox"));
        for (const QByteArray& row : kept.split('\n')) {
            const QList<QByteArray> fields = row.split('|');
            // Splitting can leave a piece that is not a row, such as the empty one after a final
            // line break; it has no three fields to read.
            if (fields.size() < 3) {
                continue;
            }
            // The row keeps its number and its step, and only the values change form, so the order
            // of sending stays as it was.
            raw.exec(QStringLiteral("UPDATE outbox SET step_values = ? WHERE number = ?"),
                     {asFirstVersionKept(fields[1].toInt(), QByteArray::fromHex(fields[2])), fields[0].toLongLong()});
        }
        // The version has to agree with the rows just rewritten, and both must be in place before
        // the writer below opens the outbox.
        raw.exec(QStringLiteral("UPDATE outbox_schema SET version = 1"));
    }
    StationJournal writer(path, station(), settings);
    // No step is given to this writer, so everything that arrives comes from the rows that were
    // already waiting.
    ASSERT_TRUE(writer.waitUntilDelivered(20000));
    EXPECT_EQ(writer.failure(), QString());
    // Whole and in order; signed by no station, it waits for the conductor's acceptance to be valid.
    const std::vector<StoredTest> tests = readAll(path);
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_TRUE(tests[0].complete);
    EXPECT_TRUE(tests[0].problem.startsWith(QStringLiteral("без подписи станции"))) << tests[0].problem.toStdString();
    RawFile raw(path);
    // Complete in the journal and gone from the outbox: each kept step was delivered, and none
    // stays behind to be sent again.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM topics")).toInt(), 7);
    EXPECT_EQ(RawFile(settings.path).value(QStringLiteral("SELECT count(*) FROM outbox")).toInt(), 0);
}

// The conductor deletes a test while it runs: its later steps can never be written, and the station says so.
TEST_P(StationJournalOn, SaysInWordsThatATestDeletedWhileItRunsIsNoLongerWritten) {
    const QString path = place->make();
    WatchedWriter watched(path, place->outbox());
    watched.writer.testBegun(begun("К-25", "Удалова"));
    watched.writer.topicAnswered(answered(1));
    // The beginning must be in the journal before the deletion. Were it still waiting, it would be
    // written afterwards and the test would exist again.
    ASSERT_TRUE(watched.writer.waitUntilDelivered(10000));
    {
        RawFile raw(path);
        // Topics go first because they refer to the test's row.
        raw.exec(QStringLiteral("DELETE FROM topics"));
        raw.exec(QStringLiteral("DELETE FROM tests"));
    }
    watched.writer.topicAnswered(answered(2));
    watched.writer.testFinished(finished());
    watched.settle();
    // Two steps came after the deletion, topic 2 and the end, but the loss is told once for the
    // test.
    ASSERT_EQ(watched.failures.count(), 1);
    const QString reason = watched.failures.at(0).at(0).toString();
    EXPECT_TRUE(reason.startsWith(QStringLiteral("тест удален из журнала в программе ведущего")))
        << reason.toStdString();
    EXPECT_FALSE(reason.contains(QStringLiteral("код")));
    // The refused steps are dropped and not tried again, since no later attempt could succeed and
    // they would hold up the steps behind them.
    EXPECT_EQ(watched.writer.queuedSteps(), 0);
    // A late step must not bring the deleted test back as a new row.
    EXPECT_EQ(RawFile(path).value(QStringLiteral("SELECT count(*) FROM tests")).toInt(), 0);
}

TEST(StationJournal, WithoutAJournalKeepsNothingAndMakesNoFile) {
    const JournalFolder folder;
    // path() only names the file, while make() also creates the journal; here nothing exists at
    // the path.
    const QString path = folder.path();
    EXPECT_EQ(StationJournal::openIfPresent(path), nullptr);

    // The journal gone after the station found it: the writer still never makes one.
    WatchedWriter watched(path);
    writeWholeTest(watched.writer, {.code = "К-04", .surname = "Орлова"});
    watched.settle();
    EXPECT_FALSE(QFileInfo::exists(path));
    // No journal was ever met at this path, so there is no key to seal to and the steps cannot
    // wait in the outbox. They are reported as lost, once for all nine, unlike in the test of a
    // removed journal.
    EXPECT_EQ(watched.failures.count(), 1);
}

TEST(StationJournal, ReportsAJournalOfANewerVersionOnceAndLeavesItUnwritten) {
    const JournalFolder folder;
    const QString path = folder.make();
    {
        RawFile raw(path);
        // The raw connection is closed at the end of this block, before the hash is taken, so its
        // own change does not count as the writer's.
        raw.exec(QStringLiteral("UPDATE journal_schema SET version = 99"));
    }
    const QByteArray before = fileHash(path);
    WatchedWriter watched(path);
    writeWholeTest(watched.writer, {.code = "К-05", .surname = "Белова"});
    watched.settle();
    // Nine steps meet the same obstacle and give one message.
    ASSERT_EQ(watched.failures.count(), 1);
    EXPECT_TRUE(watched.failures.at(0).at(0).toString().contains(QStringLiteral("более новой версией")));
    // Equal hashes show that the refusal comes before any write, even one that would leave the
    // rows as they were.
    EXPECT_EQ(fileHash(path), before);
}

TEST(StationJournal, ReportsARemovedJournalOnceKeepsTheTestAndNeverMakesTheFileAgain) {
    const JournalFolder folder;
    const QString path = folder.make();
    WatchedWriter watched(path, quickRetries(folder));
    // The first test must be delivered while the file exists: from it the station learns the key
    // to which the later steps are sealed while they wait.
    writeWholeTest(watched.writer, {.code = "К-06", .surname = "Зайцев"});
    watched.settle();
    ASSERT_EQ(watched.failures.count(), 0);
    ASSERT_TRUE(QFile::remove(path));
    writeWholeTest(watched.writer, {.code = "К-07", .surname = "Волков"});
    watched.settle();
    EXPECT_EQ(watched.failures.count(), 0);
    ASSERT_EQ(watched.waiting.count(), 1);
    // The first argument names the waiting steps and the second the reason. A run of topics is
    // joined into a range, here 1 to 7.
    EXPECT_EQ(watched.waiting.at(0).at(0).toString(), QStringLiteral("начало теста, темы 1–7 и окончание теста"));
    EXPECT_EQ(watched.waiting.at(0).at(1).toString(), QStringLiteral("файл журнала удален или перемещен"));
    EXPECT_EQ(watched.changes.count(), 1);
    EXPECT_EQ(watched.writer.failure(), QString()) << "nothing is lost";
    // One beginning, seven topics and one end are still in the outbox, so the missing file costs
    // nothing yet.
    EXPECT_EQ(watched.writer.queuedSteps(), 9);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(StationJournal, ReportsAReadOnlyJournalOnceAndKeepsWhatItHeld) {
    ScratchMount mount(QStringLiteral("4m"));
    const JournalFolder fallback;
    // Without the right to mount, the journal lies in an ordinary folder and the file's mode has
    // to stop the writing instead.
    const QString path = mount.mounted() ? mount.path(QStringLiteral("journal.sqlite")) : fallback.path();
    createJournal(path, journal::SecretPassphrase(Passphrase), PwhashLimits::minimal());
    // Besides giving the journal something to preserve, this lets the station meet the journal's
    // key while writing is still possible. An empty string means that no error was reported.
    ASSERT_EQ(writeTests(path, {{.code = "К-08", .surname = "Соколова"}}), QString());
    // As root a file's mode does not stop writing; a file system mounted read-only does.
    if (mount.mounted()) {
        ASSERT_TRUE(mount.remount(QStringLiteral("ro")));
    } else {
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    }
    // Taken after the first test and after the change to read-only, so that a later difference
    // could only come from the watched writer.
    const QByteArray before = fileHash(path);
    {
        WatchedWriter watched(path);
        writeWholeTest(watched.writer, {.code = "К-09", .surname = "Морозов"});
        writeWholeTest(watched.writer, {.code = "К-10", .surname = "Лебедев"});
        watched.settle();
        // The station met the journal before and seals to the key it remembers: both tests wait on the
        // station, and the result of the one still shown says so, and why.
        EXPECT_EQ(watched.failures.count(), 0);
        EXPECT_EQ(watched.writer.queuedSteps(), 2 * 9);
        ASSERT_EQ(watched.waiting.count(), 1);
        EXPECT_EQ(watched.waiting.at(0).at(1).toString(), QStringLiteral("журнал доступен только для чтения"));
    }
    // Compared before the file system is writable again, since readAll() below adds the approval
    // of the station.
    EXPECT_EQ(fileHash(path), before);
    if (mount.mounted()) {
        // Approving the station is a write, so the mount has to accept writes before the tests are
        // read.
        ASSERT_TRUE(mount.remount(QStringLiteral("rw")));
    }
    const std::vector<StoredTest> tests = readAll(path);
    // Only the test written beforehand is in the journal; the two later ones never left the
    // station while their writer lived.
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_EQ(tests[0].surname, QStringLiteral("Соколова"));
    EXPECT_EQ(tests[0].topics.size(), 7u);
}

TEST(StationJournal, ReportsAFullDiskOnceAndKeepsWhatWasWrittenBefore) {
    // A small file system of its own is filled within moments, and filling it does not touch the
    // disk on which the other tests work. That is why there is no fallback to a folder here.
    ScratchMount mount(QStringLiteral("1m"));
    if (!mount.mounted()) {
        GTEST_SKIP() << "mounting a small file system needs root";
    }
    const QString path = mount.path(QStringLiteral("journal.sqlite"));
    createJournal(path, journal::SecretPassphrase(Passphrase), PwhashLimits::minimal());
    ASSERT_EQ(writeTests(path, {{.code = "К-11", .surname = "Кузнецова"}}), QString());
    // Filled only after the first test is written, so that test is what the full disk must not
    // damage.
    fillUp(mount.path(QStringLiteral("filler")));
    {
        WatchedWriter watched(path);
        writeWholeTest(watched.writer, {.code = "К-12", .surname = "Попов"});
        watched.settle();
        // Sealed to the key the station remembers from the test before, and kept on the station.
        EXPECT_EQ(watched.failures.count(), 0);
        ASSERT_EQ(watched.waiting.count(), 1);
        EXPECT_EQ(watched.waiting.at(0).at(1).toString(), QStringLiteral("на диске нет места"));
    }
    // Room is needed again before reading, because readAll() writes the approval into the same
    // journal.
    ASSERT_TRUE(QFile::remove(mount.path(QStringLiteral("filler"))));
    const std::vector<StoredTest> tests = readAll(path);
    // At least one: how much of the second test reached the journal is left open, and only the
    // earlier one has to be there and whole.
    ASSERT_GE(tests.size(), 1u);
    EXPECT_EQ(tests[0].surname, QStringLiteral("Кузнецова"));
    EXPECT_TRUE(tests[0].complete);
    EXPECT_EQ(tests[0].topics.size(), 7u);
}

// A fault of the journal file that begins before topic 3 and ends after the result shows.
struct FileFault {
    // Also used as the end of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    const char* reason;  // what the result says (its beginning)
    bool changesFile;    // whether the writer finds another file, or none, at the location
    bool onASmallDisk;   // the journal on a small file system of its own
    bool outboxBesideIt; // the outbox on the same file system
    // The holder belongs to the test and is passed to both functions, so a lock taken in begin
    // lasts until end releases it. Faults that need no connection leave it empty.
    std::function<void(const QString& path, std::optional<RawFile>& holder)> begin;
    std::function<void(const QString& path, std::optional<RawFile>& holder)> end;
};

// GoogleTest finds this by its name and prints the fault's name with a failure; without it the
// parameter would be shown as raw bytes.
void PrintTo(const FileFault& fault, std::ostream* out) {
    *out << fault.name;
}

// The suffix keeps the moved file in its own folder, so moving it back restores the very same file
// and not a copy.
const QString Moved = QStringLiteral(".moved");

// The three flags are, in order, changesFile, onASmallDisk and outboxBesideIt. The begin and end
// functions of an entry must undo each other completely, because the test expects delivery to go
// on by itself after end.
const FileFault FileFaults[] = {
    {"DiskFullThenFreed", "на диске нет места", false, true, false,
     [](const QString& path, std::optional<RawFile>&) { fillUp(QFileInfo(path).dir().filePath("filler")); },
     [](const QString& path, std::optional<RawFile>&) {
         ASSERT_TRUE(QFile::remove(QFileInfo(path).dir().filePath("filler")));
     }},
    // The outbox on the same full disk: it was made with the test's first step, which it numbered, and its log's
    // room takes the steps that wait.
    {"DiskOfTheJournalAndTheOutboxFullThenFreed", "на диске нет места", false, true, true,
     [](const QString& path, std::optional<RawFile>&) { fillUp(QFileInfo(path).dir().filePath("filler")); },
     [](const QString& path, std::optional<RawFile>&) {
         ASSERT_TRUE(QFile::remove(QFileInfo(path).dir().filePath("filler")));
     }},
    {"MovedAwayAndBack", "файл журнала удален или перемещен", true, false, false,
     [](const QString& path, std::optional<RawFile>&) { ASSERT_TRUE(QFile::rename(path, path + Moved)); },
     [](const QString& path, std::optional<RawFile>&) { ASSERT_TRUE(QFile::rename(path + Moved, path)); }},
    {"ReplacedByAFolderAndBack", "на месте файла журнала теперь папка", true, false, false,
     [](const QString& path, std::optional<RawFile>&) {
         // The journal has to leave its name before a folder can take it.
         ASSERT_TRUE(QFile::rename(path, path + Moved));
         ASSERT_TRUE(QDir().mkdir(path));
     },
     [](const QString& path, std::optional<RawFile>&) {
         // In reverse order: QFile::rename does not overwrite, so the folder must be gone before
         // the journal gets its name back.
         ASSERT_TRUE(QDir().rmdir(path));
         ASSERT_TRUE(QFile::rename(path + Moved, path));
     }},
    // Held longer than the writer waits for a lock.
    {"LockedByAnotherProgram", "журнал занят другой программой", false, false, false,
     [](const QString& path, std::optional<RawFile>& holder) {
         // A second connection in an open exclusive transaction keeps the writer out while the
         // file itself stays in place, so this fault changes no file.
         holder.emplace(path);
         holder->exec(QStringLiteral("BEGIN EXCLUSIVE"));
     },
     [](const QString&, std::optional<RawFile>& holder) {
         // Nothing was written in the transaction; the commit only gives up the lock, and the
         // reset closes the connection.
         holder->exec(QStringLiteral("COMMIT"));
         holder.reset();
     }},
};

class FileFaultDuringATest : public ::testing::TestWithParam<FileFault> {};

TEST_P(FileFaultDuringATest, KeepsTheFailedTopicAndTheRestInOrderUntilTheJournalTakesThemSoTheTestHasNoHole) {
    const FileFault& fault = GetParam();
    ScratchMount mount(QStringLiteral("1m"));
    const JournalFolder folder;
    // Only the faults of a full disk depend on the mount; the others run in the folder without
    // special rights.
    if (fault.onASmallDisk && !mount.mounted()) {
        GTEST_SKIP() << "mounting a small file system needs root";
    }
    const QString path = fault.onASmallDisk ? mount.path(QStringLiteral("journal.sqlite")) : folder.make();
    if (fault.onASmallDisk) {
        createJournal(path, journal::SecretPassphrase(Passphrase), PwhashLimits::minimal());
    }
    OutboxSettings outbox = quickRetries(folder);
    if (fault.outboxBesideIt) {
        outbox.path = mount.path(QStringLiteral("outbox.sqlite"));
    }
    // Declared outside the writer's block, so a lock still held when an assertion leaves that
    // block is released only after the writer is gone.
    std::optional<RawFile> holder;
    {
        WatchedWriter watched(path, outbox);
        watched.writer.testBegun(begun("К-21", "Гончарова"));
        watched.writer.topicAnswered(answered(1));
        watched.writer.topicAnswered(answered(2));
        // The beginning and topics 1 and 2 must be in the journal before the fault starts, which
        // makes topic 3 the first step to fail.
        ASSERT_TRUE(watched.writer.flush(10000));

        fault.begin(path, holder);
        for (int topic = 3; topic <= 7; ++topic) {
            watched.writer.topicAnswered(answered(topic));
        }
        watched.writer.testFinished(finished());
        watched.settle();
        EXPECT_EQ(watched.failures.count(), 0);
        // Six steps fail, but the user is told once, when the result is shown, and not at each
        // topic.
        ASSERT_EQ(watched.waiting.count(), 1);
        EXPECT_EQ(watched.waiting.at(0).at(0).toString(), QStringLiteral("темы 3–7 и окончание теста"));
        EXPECT_TRUE(watched.waiting.at(0).at(1).toString().startsWith(QString::fromUtf8(fault.reason)))
            << watched.waiting.at(0).at(1).toString().toStdString();
        // Only a file that is gone or replaced counts as changed. A full disk or a lock leaves the
        // same file at the path.
        EXPECT_EQ(watched.changes.count(), fault.changesFile ? 1 : 0);
        // Topics 3 to 7 and the end: five and one. The three steps already delivered are not
        // queued again.
        EXPECT_EQ(watched.writer.queuedSteps(), 6);

        // The next test waits behind it, for the same reason.
        writeWholeTest(watched.writer, {.code = "К-26", .surname = "Следова", .start = {10, 0, 0, 0}});
        watched.settle();
        // A second message, for the second test, which names all of its steps because none of them
        // was delivered.
        ASSERT_EQ(watched.waiting.count(), 2);
        EXPECT_EQ(watched.waiting.at(1).at(0).toString(), QStringLiteral("начало теста, темы 1–7 и окончание теста"));
        EXPECT_TRUE(watched.waiting.at(1).at(1).toString().startsWith(QString::fromUtf8(fault.reason)));

        fault.end(path, holder);
        // No new step is written after the fault ends, so the writer's own retries have to deliver
        // all fifteen waiting steps.
        ASSERT_TRUE(watched.writer.waitUntilDelivered(20000));
    }
    const std::vector<StoredTest> tests = readAll(path);
    ASSERT_EQ(tests.size(), 2u);
    // Points are compared topic by topic, so a step lost or put in the wrong order around the
    // fault would show here.
    expectWholeTest(tests[0]);
    expectWholeTest(tests[1]);
    EXPECT_EQ(tests[1].surname, QStringLiteral("Следова"));
    EXPECT_EQ(RawFile(outbox.path).value(QStringLiteral("SELECT count(*) FROM outbox")).toInt(), 0);
}

// Names each case after its fault instead of a number, so one can be picked or recognised by name.
INSTANTIATE_TEST_SUITE_P(Faults, FileFaultDuringATest, ::testing::ValuesIn(FileFaults),
                         [](const ::testing::TestParamInfo<FileFault>& info) { return std::string(info.param.name); });

TEST(StationJournal, ARemovedLogLosesNothingWrittenBeforeAndIsSaidOnce) {
    const JournalFolder folder;
    const QString path = folder.make();
    {
        WatchedWriter watched(path, quickRetries(folder));
        writeWholeTest(watched.writer, {.code = "К-22", .surname = "Ершова", .topics = 3, .finish = false});
        // The first four steps have to be written before the log disappears, because these are the
        // ones that must not be lost.
        ASSERT_TRUE(watched.writer.flush(10000));
        // On Unix a removed file lives on for the process that has it open, so SQLite could go on
        // writing into a log that no other program can reach. The writer has to notice that the
        // name is gone.
        ASSERT_TRUE(QFile::remove(path + QStringLiteral("-wal")));
        for (int topic = 4; topic <= 7; ++topic) {
            watched.writer.topicAnswered(answered(topic));
        }
        watched.writer.testFinished(finished());
        watched.settle();
        EXPECT_EQ(watched.failures.count(), 0);
        // The journal itself is still there, so the rest of the test goes straight into it and
        // nothing has to wait.
        EXPECT_EQ(watched.waiting.count(), 0);
        // Five steps follow the removal, but the change is told once, and the message names the
        // log and not the journal.
        ASSERT_EQ(watched.changes.count(), 1);
        EXPECT_EQ(watched.changes.at(0).at(0).toString(),
                  QStringLiteral("файл «journal.sqlite-wal» рядом с журналом удален или заменен другой программой"));
    }
    const std::vector<StoredTest> tests = readAll(path);
    ASSERT_EQ(tests.size(), 1u);
    expectWholeTest(tests[0]);
}

// Another journal put in the place of the one the station writes: the running test, which the new file does
// not hold, is said to be lost there; the next test goes into the new journal. (What the old file's log held
// is not looked for: the program that made the new file at the same name took over the old log's name.)
// Another journal has another key: the station writes nothing into it, neither the rest of the test nor the
// next one, which wait on the station sealed to the key of the journal it met first.
TEST(StationJournal, AJournalReplacedByAnotherDuringATestIsSaidAndGetsNothingOfTheStation) {
    const JournalFolder folder;
    const QString path = folder.make();
    WatchedWriter watched(path, quickRetries(folder));
    watched.writer.testBegun(begun("К-27", "Заменова"));
    watched.writer.topicAnswered(answered(1));
    // Brings the beginning and topic 1 into the first journal, so the station knows its key when
    // the second one appears.
    ASSERT_TRUE(watched.writer.flush(10000));
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".old")));
    // Each creation makes new keys, so the same path and passphrase still give a journal that the
    // station must treat as a stranger.
    createJournal(path, journal::SecretPassphrase(Passphrase), PwhashLimits::minimal());
    for (int topic = 2; topic <= 7; ++topic) {
        watched.writer.topicAnswered(answered(topic));
    }
    watched.writer.testFinished(finished());
    watched.settle();
    ASSERT_EQ(watched.changes.count(), 1);
    EXPECT_EQ(watched.changes.at(0).at(0).toString(), QStringLiteral("файл журнала заменен другим файлом"));
    EXPECT_EQ(watched.failures.count(), 0);
    EXPECT_EQ(watched.keyChanges.count(), 1);
    // Topics 2 to 7 and the end wait: six and one. The first two steps were already in the old
    // journal.
    EXPECT_EQ(watched.writer.queuedSteps(), 7);

    writeWholeTest(watched.writer, {.code = "К-28", .surname = "Новая"});
    watched.settle();
    EXPECT_EQ(watched.keyChanges.count(), 2) << "the next test is refused too";
    // Seven steps of the interrupted test and nine of the next make sixteen: neither test is
    // dropped and neither is sealed to the new key.
    EXPECT_EQ(watched.writer.queuedSteps(), 7 + 9);
    // Checked in the new file itself, so a test begun there without being reported would also be
    // found.
    EXPECT_EQ(RawFile(path).value(QStringLiteral("SELECT count(*) FROM tests")).toInt(), 0);
}

TEST(StationJournal, TheFileAloneHoldsEveryFinishedTestWhileTheStationRuns) {
    const JournalFolder folder;
    const QString path = folder.make();
    // The writer stays open until the end of the test: closing it could move the log into the file
    // and hide the very thing that is checked here.
    StationJournal writer(path, station(), quickRetries(folder));
    writeWholeTest(writer, {.code = "К-23", .surname = "Копиева"});
    ASSERT_TRUE(writer.flush(10000));
    // A copy of the file without its log, as a plain file copy makes it.
    const QString copy = folder.path(QStringLiteral("copy.sqlite"));
    // Only the main file is copied. The finished test can be whole in the copy only if its steps
    // have already been moved out of the log.
    ASSERT_TRUE(QFile::copy(path, copy));
    // The approval that readAll() writes goes into the copy, so the journal in use is not touched.
    const std::vector<StoredTest> tests = readAll(copy);
    ASSERT_EQ(tests.size(), 1u);
    expectWholeTest(tests[0]);
}

TEST(StationJournal, AChosenJournalThatIsMissingIsSaidWithItsPathAndTheDefaultOneStaysSilent) {
    const JournalFolder folder;
    const QString path = folder.path();
    // The second value says whether somebody chose this location. A missing journal at the default
    // place gives no writer, so the station runs without one and says nothing.
    EXPECT_EQ(StationJournal::openForStation({path, false}), nullptr);
    // A chosen location gives a writer even though the file is missing, because somebody has to
    // report it once a test is written.
    const std::unique_ptr<StationJournal> chosen = StationJournal::openForStation({path, true});
    ASSERT_NE(chosen, nullptr);
    QSignalSpy failures(chosen.get(), &StationJournal::writeFailed);
    writeWholeTest(*chosen, {.code = "К-24", .surname = "Путева"});
    chosen->flush();
    QCoreApplication::processEvents();
    // One message for all nine steps, and it begins with the path, so the user can see which
    // location is meant.
    ASSERT_EQ(failures.count(), 1);
    EXPECT_TRUE(failures.at(0).at(0).toString().startsWith(
        QStringLiteral("журнала нет по пути «%1»").arg(QDir::toNativeSeparators(path))))
        << failures.at(0).at(0).toString().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Runs the TEST_P cases of this fixture once for each engine. The plain TEST cases deal with files
// and run once, and the file faults have their own list above.
INSTANTIATE_FOR_BOTH_ENGINES(StationJournalOn);

TEST(JournalLocation, IsTheSameForTheStationAndTheConductorWhateverTheApplicationIsCalled) {
    const QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    // Qt builds its standard paths from these names, so a default path that depended on them would
    // no longer match the expected one below.
    QCoreApplication::setOrganizationName(QStringLiteral("SomethingElse"));
    QCoreApplication::setApplicationName(QStringLiteral("VELTJournal"));
    // Both sources of a chosen location, the environment variable and the stored setting, must be
    // empty before the default can show itself.
    qunsetenv(LocationVariable);
    QSettings(QStringLiteral("VELT"), QStringLiteral("VELTBelbin")).remove(settings::JournalLocationKey);

    const QString expected = home.filePath(QStringLiteral("data/VELT/VELTBelbin/journal.sqlite"));
    EXPECT_EQ(defaultJournalPath(), expected);
    EXPECT_EQ(resolveJournalLocation().text(), expected);
    // The default path is used but not counted as chosen, and that difference decides whether a
    // missing journal is reported.
    EXPECT_FALSE(chooseJournalLocation().chosen);

    QSettings(QStringLiteral("VELT"), QStringLiteral("VELTBelbin"))
        .setValue(settings::JournalLocationKey, QStringLiteral("/srv/set.sqlite"));
    EXPECT_EQ(resolveJournalLocation().text(), QStringLiteral("/srv/set.sqlite"));
    EXPECT_TRUE(chooseJournalLocation().chosen);
    // The setting is still stored at this point, so the check shows that the environment variable
    // comes before it.
    qputenv(LocationVariable, "/srv/env.sqlite");
    EXPECT_EQ(resolveJournalLocation().text(), QStringLiteral("/srv/env.sqlite"));
    EXPECT_TRUE(chooseJournalLocation().chosen);
    // The environment and the stored settings outlive this test, so both are cleared, or later
    // tests in the process would find a chosen location.
    qunsetenv(LocationVariable);
    QSettings(QStringLiteral("VELT"), QStringLiteral("VELTBelbin")).remove(settings::JournalLocationKey);
}

int main(int argc, char** argv) {
    return journal::testing::runInPrivateFolders(argc, argv);
}
