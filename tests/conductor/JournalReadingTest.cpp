// SPDX-License-Identifier: GPL-3.0-or-later
// How VELTJournal and the conductor's reader read journals that are not in order: damaged pages, an older
// version opened with a wrong passphrase, a journal that cannot be written, and the messages for each.

#include "journal/JournalError.h"
#include "journal/JournalMaintenance.h"
#include "journal/JournalReader.h"
#include "journal/TeamNames.h"
#include "tests/conductor/CommandRuns.h"
#include "tests/support/ScratchMount.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace journal;
using namespace journal::testing;

namespace {

int listedTests(const Outcome& listed) {
    return static_cast<int>(QString::fromUtf8(listed.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) - 1;
}

Outcome listOf(const QString& location, const QByteArray& passphrase = Passphrase) {
    return veltJournal(withJournal(location, {QStringLiteral("list")}), passphrase + "\n");
}

Outcome exportOf(const QString& location, const QString& file) {
    return veltJournal(withJournal(location, {QStringLiteral("export"), QStringLiteral("--format"),
                                              QStringLiteral("csv-long"), QStringLiteral("--output"), file}));
}

// Eleven whole tests written by the station's writer, each begun a minute after the one before.
void writeElevenTests(const QString& location) {
    for (int number = 0; number < 11; ++number) {
        ASSERT_EQ(writeTests(location, {{.code = "К-" + std::to_string(number),
                                         .surname = "Фамилия",
                                         .start = {9, static_cast<std::uint16_t>(number), 0, 0}}}),
                  QString());
    }
}

int schemaVersionOf(const QString& location) {
    return RawFile(location).value(QStringLiteral("SELECT version FROM journal_schema")).toInt();
}

// The pages of a table or index of an SQLite file, of one kind (leaf, internal), by SQLite's own statistics.
std::vector<int> pagesOf(const QString& path, const char* name, const char* kind) {
    std::vector<int> pages;
    const QByteArray rows = RawFile(path).rows(
        QStringLiteral("SELECT pageno FROM dbstat WHERE name = '%1' AND pagetype = '%2' ORDER BY pageno")
            .arg(QLatin1String(name), QLatin1String(kind)));
    for (const QByteArray& row : rows.split('\n')) {
        if (!row.isEmpty()) {
            pages.push_back(row.left(row.indexOf('|')).toInt());
        }
    }
    return pages;
}

void damage(const QString& path, qint64 offset, char mask) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    char byte = 0;
    ASSERT_TRUE(file.getChar(&byte));
    ASSERT_TRUE(file.seek(offset));
    ASSERT_TRUE(file.putChar(static_cast<char>(byte ^ mask)));
}

} // namespace

// One flipped bit in a page of a real journal: every read stops at the error the page gives, says that the
// file is damaged, and never passes a shorter list for the whole journal.
TEST(DamagedJournal, EveryReadStopsAtTheDamagedPageAndNeverYieldsFewerTests) {
    const JournalFolder folder;
    const QString pristine = folder.make(QStringLiteral("pristine.sqlite"));
    writeElevenTests(pristine);
    ASSERT_FALSE(QFileInfo::exists(pristine + QStringLiteral("-wal")));
    const int pageSize = RawFile(pristine).value(QStringLiteral("PRAGMA page_size")).toInt();
    const int lastTestsLeaf = pagesOf(pristine, "tests", "leaf").back();
    ASSERT_GE(pagesOf(pristine, "tests", "leaf").size(), 2u) << "the tests must fill more than one page";

    struct DamageCase {
        const char* name;
        int page;
        int offset; // in the page
        char mask;
    };
    const std::vector<DamageCase> cases = {
        {"the kind of the tests' last leaf", lastTestsLeaf, 0, 0x01},
        {"the count of rows in the tests' last leaf", lastTestsLeaf, 3, 0x08},
        // The right-most child of the tests' inner page points past the end of the file.
        {"a child of the tests' inner page", pagesOf(pristine, "tests", "internal").front(), 9, 0x40},
        {"the index by start", pagesOf(pristine, "tests_by_start", "leaf").front(), 0, 0x01},
        // list reads the topics too, to check each test's totals against its answers.
        {"the topics' second leaf", pagesOf(pristine, "topics", "leaf").at(1), 0, 0x01},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.path(QString::fromLatin1(c.name) + QStringLiteral(".sqlite"));
        ASSERT_TRUE(QFile::copy(pristine, path));
        damage(path, qint64(c.page - 1) * pageSize + c.offset, c.mask);
        const QByteArray before = fileHash(path);

        const Outcome listed = listOf(path);
        EXPECT_EQ(listed.exitCode, 4) << listed.error.toStdString();
        EXPECT_TRUE(listed.out.isEmpty());
        EXPECT_TRUE(listed.error.contains(QStringLiteral("файл журнала поврежден"))) << listed.error.toStdString();
        EXPECT_TRUE(listed.error.contains(QStringLiteral("проверка целостности"))) << listed.error.toStdString();
        const QString file = folder.path(QStringLiteral("answers.csv"));
        const Outcome exported = exportOf(path, file);
        EXPECT_EQ(exported.exitCode, 4) << exported.error.toStdString();
        EXPECT_TRUE(exported.error.contains(QStringLiteral("файл журнала поврежден"))) << exported.error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_EQ(fileHash(path), before);
    }
}

class ServerRead : public ServerTest {};

// A row the server fails to give in the middle of the list (here by a view over the tests that cannot compute
// the last one) ends the read with the server's error, not with the rows before it.
TEST_F(ServerRead, ARowTheServerCannotGiveStopsTheRead) {
    const QString location = place->make();
    writeElevenTests(location);
    ASSERT_EQ(listedTests(listOf(location)), 11);
    {
        RawFile raw(location);
        raw.exec(QStringLiteral("ALTER TABLE tests RENAME TO stored_tests"));
        raw.exec(QStringLiteral(
            "CREATE VIEW tests AS SELECT id, CASE WHEN started_at = (SELECT max(started_at) FROM "
            "stored_tests) THEN station || (1 / (complete - 1))::text ELSE station END AS station, program_version, "
            "date_text, start_text, started_at, sealed_key, code, surname, end_text, finished_at, "
            "duration_s, totals, complete FROM stored_tests"));
        // The rows then come in order of the index, one by one, each computed as it is sent.
        raw.exec(QStringLiteral("ALTER DATABASE %1 SET enable_sort = off")
                     .arg(location.section(QLatin1Char('/'), -1).section(QLatin1Char('?'), 0, 0)));
    }
    const Outcome listed = listOf(location);
    EXPECT_NE(listed.exitCode, 0);
    EXPECT_TRUE(listed.out.isEmpty()) << listed.out.toStdString();
    EXPECT_TRUE(listed.error.contains(QStringLiteral("сервер"))) << listed.error.toStdString();
}

class OlderJournal : public EngineTest {};

// Exit 3 promises that nothing was written: an older journal is upgraded only once the passphrase opened
// its key, and the commands, which only read, never upgrade it.
TEST_P(OlderJournal, AWrongPassphraseLeavesItAsItWasAndTheRightOneUpgradesIt) {
    const QString location = place->location();
    makeOlderJournal(location, 2);
    const QByteArray before = place->digest();
    const QByteArray file = fileHash(location);

    const Outcome wrong = listOf(location, "wrong");
    EXPECT_EQ(wrong.exitCode, 3) << wrong.error.toStdString();
    EXPECT_THROW(JournalReader::open(location, journal::SecretPassphrase("wrong")), JournalError);
    EXPECT_THROW(changePassphrase(location, journal::SecretPassphrase("wrong"), journal::SecretPassphrase("another"),
                                  PwhashLimits::minimal()),
                 JournalError);
    EXPECT_EQ(place->digest(), before);
    EXPECT_EQ(schemaVersionOf(location), 2);
    if (GetParam() == Engine::Sqlite) {
        EXPECT_EQ(fileHash(location), file);
    }

    // Read as it is, its test signed by no station proves nothing yet.
    const Outcome listed = listOf(location);
    ASSERT_EQ(listed.exitCode, 10) << listed.error.toStdString();
    EXPECT_EQ(listedTests(listed), 1);
    EXPECT_TRUE(QString::fromUtf8(listed.out).contains(QStringLiteral("без подписи станции")));
    EXPECT_EQ(place->digest(), before);
    EXPECT_EQ(schemaVersionOf(location), 2);

    // The conductor's upgrade accepts it as it is.
    const std::unique_ptr<JournalReader> reader = JournalReader::open(location, journal::SecretPassphrase(Passphrase));
    EXPECT_FALSE(reader->readOnly());
    EXPECT_EQ(reader->schemaVersion(), SchemaVersion);
    const std::vector<StoredTest> accepted = reader->tests();
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0].problem, QString());
    EXPECT_TRUE(accepted[0].note.startsWith(QStringLiteral("принят при обновлении журнала ")))
        << accepted[0].note.toStdString();
}

// An older journal is checked against what its own version made: of version 1, the index that version 2 adds is
// foreign to it until the upgrade makes it; of each version, the upgrade runs once the journal is whole.
TEST_P(OlderJournal, IsCheckedAgainstItsOwnVersionBeforeItIsUpgraded) {
    struct Case {
        int version;
        bool startIndex; // the index of version 2 made by hand
        int exitCode;
    };
    // Read as it is, an older journal's test proves nothing yet (10); once upgraded by the conductor it is accepted.
    for (const Case& c : {Case{1, false, 10}, Case{1, true, 4}, Case{2, false, 10}}) {
        SCOPED_TRACE(c.version);
        const JournalPlace older(GetParam());
        ASSERT_EQ(older.problem(), QString());
        const QString location = older.location();
        makeOlderJournal(location, c.version);
        if (c.startIndex) {
            RawFile(location).exec(QStringLiteral("CREATE INDEX tests_by_start ON tests (started_at, id)"));
        }
        const Outcome listed = listOf(location);
        EXPECT_EQ(listed.exitCode, c.exitCode) << listed.error.toStdString();
        if (c.exitCode == 4) {
            EXPECT_TRUE(listed.error.contains(QStringLiteral("индекс «tests_by_start»"))) << listed.error.toStdString();
            EXPECT_TRUE(listed.out.isEmpty());
            continue;
        }
        EXPECT_EQ(listedTests(listed), 1);
        const std::unique_ptr<JournalReader> reader =
            JournalReader::open(location, journal::SecretPassphrase(Passphrase));
        EXPECT_EQ(reader->schemaVersion(), SchemaVersion);
        EXPECT_EQ(listOf(location).exitCode, 0);
    }
}

INSTANTIATE_FOR_BOTH_ENGINES(OlderJournal);

namespace {

// What a station killed in the middle of a test leaves beside the file: its log and the log's index.
void killStationInATest(const QString& path, const QString& dataFolder) {
    QProcess station;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder);
    station.setProcessEnvironment(environment);
    station.start(QStringLiteral(STATION_WRITER_DRIVER), {path, QStringLiteral("3")});
    ASSERT_TRUE(station.waitForFinished(30000));
    ASSERT_EQ(station.readAllStandardOutput(), "written\n");
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral("-wal")));
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral("-shm")));
}

// The reader opened for changes on a journal that cannot be changed: it reads, says why it cannot change,
// and every change is refused before it is tried.
void expectReadOnlyReader(const QString& location, int tests, const QString& reason) {
    const std::unique_ptr<JournalReader> reader = JournalReader::open(location, journal::SecretPassphrase(Passphrase));
    EXPECT_TRUE(reader->readOnly());
    EXPECT_TRUE(reader->readOnlyReason().contains(reason)) << reader->readOnlyReason().toStdString();
    const std::vector<StoredTest> read = reader->tests({}, true);
    ASSERT_EQ(static_cast<int>(read.size()), tests);
    EXPECT_TRUE(TeamNames::read(*reader).isEmpty());
    EXPECT_THROW(TeamNames::assign(*reader, {read.front().id}, QStringLiteral("Альфа")), JournalError);
    EXPECT_THROW(changePassphrase(location, journal::SecretPassphrase(Passphrase), journal::SecretPassphrase("another"),
                                  PwhashLimits::minimal()),
                 JournalError);
}

} // namespace

// A journal on a file system mounted read-only is read as it is, with what a station killed before the mount
// left in its log; a log without its index cannot be read without writing, and the message says what to do.
TEST(ReadOnlyJournal, IsReadOnAReadOnlyMountWithWhatTheStationLeftBeside) {
    struct MountCase {
        const char* name;
        std::function<void(const QString& path, const QString& data)> leave;
        int exitCode;
        int tests;
    };
    const std::vector<MountCase> cases = {
        {"closed by the station", [](const QString&, const QString&) {}, 0, 11},
        {"a station killed in a test", killStationInATest, 0, 12},
        {"a log without its index",
         [](const QString& path, const QString& data) {
             killStationInATest(path, data);
             QFile::remove(path + QStringLiteral("-shm"));
         },
         1, 0},
    };
    for (const MountCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchMount mount(QStringLiteral("8m"));
        if (!mount.mounted()) {
            GTEST_SKIP() << "mounting a small file system needs root";
        }
        const QString path = mount.path(QStringLiteral("journal.sqlite"));
        createJournal(path, journal::SecretPassphrase(Passphrase), PwhashLimits::minimal());
        writeElevenTests(path);
        const JournalFolder outside;
        c.leave(path, outside.path(QStringLiteral("data")));
        if (c.exitCode == 0) {
            approveStations(path);
        }
        ASSERT_TRUE(mount.remount(QStringLiteral("ro")));

        const Outcome listed = listOf(path);
        EXPECT_EQ(listed.exitCode, c.exitCode) << listed.error.toStdString();
        const QString file = outside.path(QStringLiteral("answers.csv"));
        const Outcome exported = exportOf(path, file);
        EXPECT_EQ(exported.exitCode, c.exitCode) << exported.error.toStdString();
        if (c.exitCode == 0) {
            EXPECT_EQ(listedTests(listed), c.tests);
            EXPECT_TRUE(QFileInfo::exists(file));
            expectReadOnlyReader(path, c.tests, QStringLiteral("только для чтения"));
        } else {
            EXPECT_TRUE(listed.out.isEmpty());
            EXPECT_TRUE(listed.error.contains(QStringLiteral("journal.sqlite-wal"))) << listed.error.toStdString();
            EXPECT_TRUE(listed.error.contains(QStringLiteral("скопируйте журнал"))) << listed.error.toStdString();
        }
    }
}

namespace {

// VELTJournal list run as the user nobody.
Outcome listAsNobody(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("runuser"), {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                                              QStringLiteral(VELTJOURNAL_EXECUTABLE), QStringLiteral("list"),
                                              QStringLiteral("--journal"), path, QStringLiteral("--passphrase-stdin")});
    EXPECT_TRUE(process.waitForStarted());
    process.write(Passphrase + "\n");
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

// A journal another user keeps, which this one may read but not write: read as it is, whether the station
// closed it or left its log and index behind.
TEST(ReadOnlyJournal, IsReadByAUserWithoutTheRightToWriteIt) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "running as another user needs root";
    }
    const JournalFolder folder;
    const QString path = folder.make();
    writeElevenTests(path);
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(QFileInfo(path).absolutePath(), readable));
    // A new journal is its owner's alone: shared for reading on purpose.
    ASSERT_TRUE(QFile::setPermissions(
        path,
        readable & ~QFileDevice::Permissions(QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther)));
    const QByteArray before = fileHash(path);

    const Outcome closed = listAsNobody(path);
    EXPECT_EQ(closed.exitCode, 0) << closed.error.toStdString();
    EXPECT_EQ(listedTests(closed), 11);
    EXPECT_EQ(fileHash(path), before);
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("journal.sqlite")});

    // A reader held open, as the window holds it, reads what a station writes afterwards.
    QProcess held;
    held.start(QStringLiteral("runuser"), {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                                           QStringLiteral(READING_DRIVER), path});
    ASSERT_TRUE(held.waitForReadyRead(30000)) << held.readAllStandardError().toStdString();
    EXPECT_EQ(held.readLine(), "11\n");
    killStationInATest(path, folder.path(QStringLiteral("data")));
    held.write("\n");
    ASSERT_TRUE(held.waitForReadyRead(30000)) << held.readAllStandardError().toStdString();
    EXPECT_EQ(held.readLine(), "12\n");
    held.closeWriteChannel();
    ASSERT_TRUE(held.waitForFinished(30000));

    approveStations(path);
    const Outcome left = listAsNobody(path);
    EXPECT_EQ(left.exitCode, 0) << left.error.toStdString();
    EXPECT_EQ(listedTests(left), 12);
}

class ReadOnlyServer : public ServerTest {};

// A user of the server who may only read the journal, and a server that takes only reading: the commands
// read, and the reader opened for changes reads and says why it cannot change.
TEST_F(ReadOnlyServer, IsReadByAUserWhoMayOnlyReadAndOnAServerThatOnlyReads) {
    const QString location = place->make();
    ASSERT_EQ(writeTests(location, {{.code = "К-1", .surname = "Фамилия"}}), QString());
    const QString database = location.section(QLatin1Char('/'), -1);
    const QString role = QStringLiteral("reader_") + database.section(QLatin1Char('_'), 1);
    {
        RawFile raw(location);
        raw.exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role));
        raw.exec(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(role));
    }
    const QString asReader =
        QString(location).replace(QStringLiteral("://postgres@"), QStringLiteral("://%1@").arg(role));
    const Outcome listed = listOf(asReader);
    EXPECT_EQ(listed.exitCode, 0) << listed.error.toStdString();
    EXPECT_EQ(listedTests(listed), 1);
    expectReadOnlyReader(asReader, 1, QStringLiteral("нет права"));

    RawFile(location).exec(QStringLiteral("ALTER DATABASE %1 SET default_transaction_read_only = on").arg(database));
    EXPECT_EQ(listedTests(listOf(location)), 1);
    expectReadOnlyReader(location, 1, QStringLiteral("только чтение"));

    RawFile raw(location);
    raw.exec(QStringLiteral("SET default_transaction_read_only = off"));
    raw.exec(QStringLiteral("DROP OWNED BY %1").arg(role));
    raw.exec(QStringLiteral("DROP ROLE %1").arg(role));
}

namespace {

// VELTJournal as it runs where Qt has only the given database driver: a copy of the program whose qt.conf
// names a plugin folder of its own, so that Qt's own folder is not searched.
class ProgramWithDriver {
public:
    explicit ProgramWithDriver(const char* driver) {
        const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath));
        EXPECT_TRUE(QFile::copy(QStringLiteral(VELTJOURNAL_EXECUTABLE), program()));
        EXPECT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("plugins/sqldrivers")));
        EXPECT_TRUE(QFile::link(plugins.filePath(QStringLiteral("platforms")), dir_.filePath("plugins/platforms")));
        const QString kept = QStringLiteral("sqldrivers/%1").arg(QLatin1String(driver));
        EXPECT_TRUE(QFile::link(plugins.filePath(kept), dir_.filePath(QStringLiteral("plugins/") + kept)));
        QFile conf(dir_.filePath(QStringLiteral("qt.conf")));
        EXPECT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("[Paths]\nPlugins = plugins\n");
    }
    QString program() const { return dir_.filePath(QStringLiteral("VELTJournal")); }
    Outcome list(const QString& location) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_PLUGIN_PATH"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program(), withJournal(location, {QStringLiteral("list")}));
        EXPECT_TRUE(process.waitForStarted());
        process.write(Passphrase + "\n");
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
    }

private:
    QTemporaryDir dir_;
};

struct MessageCase {
    const char* situation;
    std::function<Outcome()> run;
    int exitCode;
    std::vector<QString> said;
};

// Each message in Russian, with its cause and what to do, and no bare code of the engine's.
void expectMessages(const std::vector<MessageCase>& cases) {
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.situation);
        const Outcome outcome = c.run();
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.error.toStdString();
        const QString message = outcome.error.section(QStringLiteral("VELTJournal: "), -1).trimmed();
        for (const QString& part : c.said) {
            EXPECT_TRUE(message.contains(part)) << message.toStdString() << " lacks " << part.toStdString();
        }
        EXPECT_FALSE(message.contains(QStringLiteral("код"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1Char(':'))) << "no cause or nothing to do: " << message.toStdString();
    }
}

} // namespace

TEST(JournalMessages, EachFileSituationIsSaidWithItsCauseAndWhatToDo) {
    const JournalFolder folder;
    const QString journal = folder.make();
    const QString missing = folder.path(QStringLiteral("missing.sqlite"));
    const QString damagedSchema = folder.make(QStringLiteral("schema.sqlite"));
    RawFile(damagedSchema).exec(QStringLiteral("ALTER TABLE tests RENAME COLUMN station TO place"));
    const QString text = folder.path(QStringLiteral("notes.txt"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }
    const QString noKeys = folder.make(QStringLiteral("nokeys.sqlite"));
    RawFile(noKeys).exec(QStringLiteral("DELETE FROM journal_keys"));
    const QString newer = folder.make(QStringLiteral("newer.sqlite"));
    RawFile(newer).exec(QStringLiteral("UPDATE journal_schema SET version = 99"));
    const ProgramWithDriver withoutSqlite("libqsqlpsql.so");
    const QString inFolder = QDir::toNativeSeparators(folder.path(QString()));

    expectMessages({
        {"no journal at the path",
         [&] { return listOf(missing); },
         7,
         {QStringLiteral("по пути %1 журнала нет").arg(QDir::toNativeSeparators(missing)),
          QStringLiteral("VELTJournal init")}},
        {"a folder given as the journal",
         [&] { return listOf(inFolder); },
         7,
         {QStringLiteral("папка, а не файл журнала"), QStringLiteral("journal.sqlite")}},
        {"init over a folder",
         [&] {
             return veltJournal(
                 {QStringLiteral("init"), QStringLiteral("--journal"), inFolder, QStringLiteral("--passphrase-stdin")});
         },
         6,
         {QStringLiteral("уже есть папка"), QStringLiteral("укажите путь")}},
        {"init over a journal",
         [&] {
             return veltJournal(
                 {QStringLiteral("init"), QStringLiteral("--journal"), journal, QStringLiteral("--passphrase-stdin")});
         },
         6,
         {QStringLiteral("уже есть файл"), QStringLiteral("укажите другой путь")}},
        {"a table without one of its columns",
         [&] { return listOf(damagedSchema); },
         4,
         {QStringLiteral("файл журнала поврежден"), QStringLiteral("резервной копии")}},
        {"a file that is no journal",
         [&] { return listOf(text); },
         4,
         {QStringLiteral("не является журналом"), QStringLiteral("резервной копии")}},
        {"a journal without its key",
         [&] { return listOf(noKeys); },
         4,
         {QStringLiteral("нет ключа"), QStringLiteral("резервной копии")}},
        {"a journal of a newer program",
         [&] { return listOf(newer); },
         5,
         {QStringLiteral("более новой версией"), QStringLiteral("программой новее")}},
        {"a wrong passphrase",
         [&] { return listOf(journal, "wrong"); },
         3,
         {QStringLiteral("неверный пароль"), QStringLiteral("введите пароль")}},
        {"no SQLite driver",
         [&] { return withoutSqlite.list(journal); },
         1,
         {QStringLiteral("нет драйвера SQLite"), QStringLiteral("libqt6sql6-sqlite")}},
    });
}

class ServerMessages : public ServerTest {};

TEST_F(ServerMessages, EachServerSituationIsSaidWithItsCauseAndWhatToDo) {
    const QString empty = place->location();
    const ServerDatabase other;
    RawFile(other.location()).exec(QStringLiteral("CREATE TABLE notes (text TEXT)"));
    const ProgramWithDriver withoutPostgres("libqsqlite.so");
    expectMessages({
        {"a database without a journal",
         [&] { return listOf(empty); },
         7,
         {QStringLiteral("нет журнала"), QStringLiteral("VELTJournal init")}},
        {"a database of other tables",
         [&] { return listOf(other.location()); },
         4,
         {QStringLiteral("другие таблицы"), QStringLiteral("укажите в адресе")}},
        {"no PostgreSQL driver",
         [&] { return withoutPostgres.list(empty); },
         1,
         {QStringLiteral("нет драйвера PostgreSQL"), QStringLiteral("libqt6sql6-psql")}},
    });
}

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
