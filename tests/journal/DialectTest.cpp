// SPDX-License-Identifier: GPL-3.0-or-later
// The paths each engine's dialect drives, on a real file and a real server: an upgrade under the dialect's lock,
// a change of the conductor's folded out of the file's log, and the watcher's queries seeing it; and what each
// engine's error codes mean.

#include "journal/Dialect.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalMaintenance.h"
#include "journal/JournalReader.h"
#include "journal/JournalWatcher.h"
#include "tests/support/JournalFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace journal;
using namespace journal::testing;

namespace {

class DialectOn : public EngineTest {};

struct ErrorCase {
    const Dialect& dialect;
    const char* code;
    QSqlError::ErrorType type;
    JournalError::Kind kind;
    const char* reasonPart;
};

TEST(Dialect, EachEngineTellsWhatItsErrorCodesMean) {
    using Kind = JournalError::Kind;
    const std::vector<ErrorCase> cases = {
        {sqliteDialect(), "5", QSqlError::StatementError, Kind::CannotOpen, "занят"},
        // An extended code is read by its low byte: 261 is a busy recovery, 267 a damaged virtual table.
        {sqliteDialect(), "261", QSqlError::StatementError, Kind::CannotOpen, "занят"},
        {sqliteDialect(), "267", QSqlError::StatementError, Kind::NotAJournal, "поврежден"},
        {sqliteDialect(), "26", QSqlError::ConnectionError, Kind::NotAJournal, "не является журналом"},
        {sqliteDialect(), "13", QSqlError::StatementError, Kind::WriteFailed, "нет места"},
        {sqliteDialect(), "2067", QSqlError::StatementError, Kind::CannotOpen, "код SQLite 2067"},
        {postgresDialect(), "", QSqlError::ConnectionError, Kind::Unreachable, "сервер журнала недоступен: нет ответа"},
        {postgresDialect(), "08006", QSqlError::StatementError, Kind::Unreachable, "недоступен"},
        {postgresDialect(), "57P01", QSqlError::StatementError, Kind::Unreachable, "недоступен"},
        // Too many connections is the server away for a while, not a full one.
        {postgresDialect(), "53300", QSqlError::StatementError, Kind::Unreachable, "недоступен"},
        {postgresDialect(), "53100", QSqlError::StatementError, Kind::WriteFailed, "нет места"},
        {postgresDialect(), "42501", QSqlError::StatementError, Kind::CannotOpen, "нет прав"},
        {postgresDialect(), "25006", QSqlError::StatementError, Kind::WriteFailed, "только для чтения"},
        {postgresDialect(), "42P01", QSqlError::StatementError, Kind::NotAJournal, "поврежден"},
        {postgresDialect(), "XX001", QSqlError::StatementError, Kind::NotAJournal, "поврежден"},
        {postgresDialect(), "23505", QSqlError::StatementError, Kind::CannotOpen, "SQLSTATE 23505"},
    };
    for (const ErrorCase& c : cases) {
        const JournalError error =
            c.dialect.errorOf(QSqlError(QString(), QStringLiteral("нет ответа"), c.type, QString::fromLatin1(c.code)));
        EXPECT_EQ(error.kind(), c.kind) << c.code;
        EXPECT_TRUE(error.reason().contains(QString::fromUtf8(c.reasonPart)))
            << c.code << ": " << error.reason().toStdString();
    }
}

// Two definitions that differ only in white space that parts no two words are one; any other difference stays.
TEST(Dialect, DefinitionsAreComparedWithoutTheWhiteSpaceThatMeansNothing) {
    struct Case {
        const char* first;
        const char* second;
        bool same;
    };
    const std::vector<Case> cases = {
        {"CREATE TABLE tests ( id TEXT PRIMARY KEY,\n station TEXT)",
         "CREATE TABLE tests (id TEXT PRIMARY KEY, station TEXT)", true},
        {"CREATE  INDEX tests_by_start ON tests(started_at , id)",
         "CREATE INDEX tests_by_start ON tests (started_at, id)", true},
        {"CREATE TABLE tests (id TEXT)", "CREATE TABLE tests (idTEXT)", false},
        {"CREATE TABLE tests (id TEXT)", "CREATE TABLE tests (id BLOB)", false},
        {"CHECK (id = 1)", "CHECK (id = 2)", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plainDefinition(QString::fromUtf8(c.first)) == plainDefinition(QString::fromUtf8(c.second)), c.same)
            << c.first << " / " << c.second;
    }
}

TEST_P(DialectOn, AnUpgradeAChangeFoldedOutOfTheLogAndTheWatcherWork) {
    const QString location = place->location();
    makeOlderJournal(location, 2);
    const QByteArray sealedSurname = RawFile(location).value(QStringLiteral("SELECT surname FROM tests")).toByteArray();
    ASSERT_FALSE(sealedSurname.isEmpty());
    // Only the conductor's reader upgrades, once the passphrase opened the key.
    EXPECT_EQ(JournalConnection::openExisting(location)->version(), 2);
    const AuditSigner signer = conductorSigner(location);
    EXPECT_EQ(JournalConnection::openExisting(location)->version(), SchemaVersion);
    // Open the whole time, as a conductor's window is: the log is not removed by the last connection closing.
    JournalWatcher watcher(location);
    QSignalSpy changed(&watcher, &JournalWatcher::changed);
    EXPECT_EQ(removeSurnames(*JournalReader::open(location, SecretPassphrase(Passphrase)), {QStringLiteral("old-test")},
                             signer),
              1);
    for (const QString& file : JournalLocation(location).files()) {
        EXPECT_EQ(QFileInfo(file + QStringLiteral("-wal")).size(), 0) << file.toStdString();
    }
    EXPECT_FALSE(place->stored().contains(sealedSurname));
    EXPECT_TRUE(changed.wait(15000));
}

TEST_P(DialectOn, StatementsKeptForManyStepsRunAgainWithEachValueAndHoldNothingAfterwards) {
    const QString location = place->make();
    const std::unique_ptr<JournalConnection> journal = JournalConnection::openExisting(location);
    const QString taking =
        QStringLiteral("INSERT INTO station_sequences (station_id, last_sequence) VALUES (?, 1) ON CONFLICT "
                       "(station_id) DO UPDATE SET "
                       "last_sequence = station_sequences.last_sequence + 1 RETURNING last_sequence");
    const QString reading = QStringLiteral("SELECT last_sequence FROM station_sequences WHERE station_id = :id");
    journal->inTransaction([&] {
        const JournalConnection::KeptStatements kept(*journal);
        for (const QString& station : {QStringLiteral("a"), QStringLiteral("b")}) {
            for (int step = 1; step <= 3; ++step) {
                journal->run(QStringLiteral("SAVEPOINT step"));
                QSqlQuery taken = journal->run(taking, {station});
                ASSERT_TRUE(taken.next());
                EXPECT_EQ(taken.value(0).toInt(), step) << station.toStdString();
                taken.finish();
                journal->run(QStringLiteral("RELEASE SAVEPOINT step"));
            }
            QSqlQuery read = journal->runNamed(reading, {{":id", station}});
            ASSERT_TRUE(read.next());
            EXPECT_EQ(read.value(0).toInt(), 3) << station.toStdString();
        }
    });
    // Another program's change is seen at once: no kept statement still holds the file's old state.
    const std::unique_ptr<JournalConnection> other = JournalConnection::openExisting(location);
    other->inTransaction(
        [&] { other->run(QStringLiteral("UPDATE station_sequences SET last_sequence = 10 WHERE station_id = 'a'")); });
    JournalRows seen = journal->select(
        QStringLiteral("SELECT last_sequence FROM station_sequences WHERE station_id = ?"), {QStringLiteral("a")});
    ASSERT_TRUE(seen.next());
    EXPECT_EQ(seen.value(0).toInt(), 10);
}

INSTANTIATE_FOR_BOTH_ENGINES(DialectOn);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
