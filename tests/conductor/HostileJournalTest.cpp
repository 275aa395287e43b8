// SPDX-License-Identifier: GPL-3.0-or-later
// Journals changed by someone who could write the file or the server's tables, after the station wrote genuine
// tests into them: keys and costs that would hang or mislead, values no station writes, texts that would command
// the terminal. VELTJournal and the station refuse them or show them harmless.

#include "tests/conductor/CommandRuns.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace journal;
using namespace journal::testing;

namespace {

Outcome listOf(const QString& location) {
    return veltJournal(withJournal(location, {QStringLiteral("list")}));
}

int storedTests(const QString& location) {
    return RawFile(location).value(QStringLiteral("SELECT count(*) FROM tests")).toInt();
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

class HostileJournal : public EngineTest {};

struct KeyChange {
    const char* name;
    const char* statement;
    QVariant value;
    bool widensOnServer = false; // the server's INTEGER takes no value past 2^31 - 1 until it is widened
    bool ofPublicKey = false;    // the key a station seals with, the only one it reads
};

} // namespace

// The reader refuses the journal at once with the reason (never a derivation that does not end, never a read
// past a key), and the station, given a changed public key, writes nothing more to it and says why.
TEST_P(HostileJournal, ChangedKeysAreRefusedByTheReaderAndTheStation) {
    const std::vector<KeyChange> changes = {
        {"a derivation of 2^31 - 1 passes", "UPDATE journal_keys SET opslimit = ?", 2147483647},
        {"a derivation of 2^32 - 1 passes", "UPDATE journal_keys SET opslimit = ?", qulonglong(4294967295U), true},
        {"a derivation of no pass", "UPDATE journal_keys SET opslimit = ?", 0},
        {"a derivation of 2 GiB", "UPDATE journal_keys SET memlimit = ?", 2147483647},
        {"an all-zero public key", "UPDATE journal_keys SET public_key = ?", QByteArray(32, '\0'), false, true},
        {"a one-byte public key", "UPDATE journal_keys SET public_key = ?", QByteArray(1, '\x09'), false, true},
        {"a one-byte salt", "UPDATE journal_keys SET salt = ?", QByteArray(1, '\x09')},
    };
    for (const KeyChange& change : changes) {
        SCOPED_TRACE(change.name);
        const JournalPlace journal(GetParam());
        const QString location = journal.make();
        ASSERT_EQ(writeTests(location, {{.code = "К-1", .surname = "Иванова"}}), QString());
        {
            RawFile raw(location);
            if (change.widensOnServer && GetParam() == Engine::Postgres) {
                raw.exec(QStringLiteral("ALTER TABLE journal_keys ALTER COLUMN opslimit TYPE BIGINT"));
            }
            raw.exec(QString::fromLatin1(change.statement), {change.value});
        }

        const Outcome listed = listOf(location);
        EXPECT_EQ(listed.exitCode, 4) << listed.error.toStdString();
        EXPECT_TRUE(listed.out.isEmpty());
        EXPECT_TRUE(listed.error.contains(QStringLiteral("журнал поврежден"))) << listed.error.toStdString();

        // A station that never met this journal before: it has no key of its own to fall back on. The rest of the
        // keys is the conductor's, which no station reads; what it seals meanwhile opens with a backup's key.
        const QString failure = writeTests(location, {{.code = "К-2", .surname = "Петров"}}, station(),
                                           journal.outbox(), Approval::Pending);
        // A column widened on the server is a schema the journal's version does not make: refused at opening.
        const bool schemaChanged = change.widensOnServer && GetParam() == Engine::Postgres;
        if (change.ofPublicKey || schemaChanged) {
            EXPECT_TRUE(failure.contains(QStringLiteral("журнал поврежден"))) << failure.toStdString();
            EXPECT_EQ(storedTests(location), 1);
        } else {
            EXPECT_EQ(failure, QString());
            EXPECT_EQ(storedTests(location), 2);
        }
    }
}

// A code, a surname, a station's name or a total no station writes makes its test fail its verification: the
// commands go on over the other test, mark this one with the reason and end with 10, and nothing of the value is
// printed. The longest code the station's field takes still reads.
TEST_P(HostileJournal, ValuesBeyondWhatTheStationWritesMakeTheTestDamaged) {
    struct Case {
        const char* name;
        std::string code;
        std::string surname;
        questionnaire::RoleScores totals;
        const char* station; // set by SQL afterwards when given
        bool reads;
        int sealedTotalsBytes = 0; // the sealed totals replaced by SQL with so many bytes when given
    };
    const questionnaire::RoleScores scored = {10, 9, 8, 7, 6, 11, 12, 7};
    const std::vector<Case> cases = {
        {"the longest code the field takes", repeated("К", 32767), "Иванова", scored, nullptr, true},
        {"a code one character longer", repeated("К", 32768), "Иванова", scored, nullptr, false},
        {"a code of a million characters", repeated("К", 1'000'000), "Иванова", scored, nullptr, false},
        {"a surname one character longer", "К-1", repeated("ф", 32768), scored, nullptr, false},
        {"a total of two thousand million", "К-1", "Иванова", {2'100'000'000, 9, 8, 7, 6, 11, 12, 7}, nullptr, false},
        {"a negative total", "К-1", "Иванова", {-1, 9, 8, 7, 6, 11, 12, 7}, nullptr, false},
        {"a station's name longer than a host name", "К-1", "Иванова", scored, "256", false},
        {"sealed totals of a megabyte", "К-1", "Иванова", scored, nullptr, false, 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JournalPlace journal(GetParam());
        const QString location = journal.make();
        // Begun earlier than the changed one, so that the changes below never reach it.
        ASSERT_EQ(writeTests(location, {{.code = "К-0", .surname = "Первая", .start = {8, 0, 0, 0}}}), QString());
        {
            StationJournal writer(location, station());
            writer.testBegun(begun(c.code, c.surname));
            for (int topic = 1; topic <= 7; ++topic) {
                writer.topicAnswered(answered(topic));
            }
            writer.testFinished(finished(c.totals));
            writer.flush();
            ASSERT_EQ(writer.failure(), QString());
        }
        if (c.station != nullptr) {
            RawFile(location).exec(
                QStringLiteral("UPDATE tests SET station = ? WHERE station = ? AND start_text = '9:15:02'"),
                {QString(QString::fromLatin1(c.station).toInt(), QLatin1Char('s')), station().station});
        }
        if (c.sealedTotalsBytes > 0) {
            RawFile(location).exec(
                QStringLiteral("UPDATE tests SET totals = ? WHERE station = ? AND start_text = ?"),
                {QByteArray(c.sealedTotalsBytes, 'x'), station().station, QStringLiteral("9:15:02")});
        }
        ASSERT_EQ(storedTests(location), 2);

        const Outcome listed = listOf(location);
        const QString csv = journal.file(QStringLiteral("answers.csv"));
        const Outcome exported =
            veltJournal(withJournal(location, {QStringLiteral("export"), QStringLiteral("--format"),
                                               QStringLiteral("csv-long"), QStringLiteral("--output"), csv}));
        if (c.reads) {
            EXPECT_EQ(listed.exitCode, 0) << listed.error.toStdString();
            EXPECT_TRUE(listed.out.contains(QByteArray::fromStdString(c.code)));
            EXPECT_EQ(exported.exitCode, 0) << exported.error.toStdString();
            continue;
        }
        EXPECT_EQ(listed.exitCode, 10) << listed.error.toStdString();
        EXPECT_TRUE(listed.out.contains("К-0\tself\t\tПервая")) << "the other test is listed whole";
        EXPECT_EQ(listed.out.count("\tОШИБКА: в записи значения, каких станция не записывает\n"), 1);
        EXPECT_FALSE(listed.out.contains(QByteArray::fromStdString(c.code)));
        EXPECT_FALSE(listed.out.contains(QByteArray::fromStdString(c.surname)));
        EXPECT_TRUE(listed.error.contains(QStringLiteral("не прошли проверку 1 тест из 2")))
            << listed.error.toStdString();
        EXPECT_LT(listed.error.size(), 400);
        EXPECT_EQ(exported.exitCode, 10) << exported.error.toStdString();
        EXPECT_TRUE(QFile::exists(csv));
    }
}

// `list` writes a journal's texts for a terminal: a code and a station's name that hold commands for it (clear
// the screen, ring, the one-character CSI) come out as visible codes, and no control character but the list's own
// tabs and line ends reaches the terminal.
TEST_P(HostileJournal, ListShowsControlCharactersAsTheirCodes) {
    const QString location = place->make();
    // The station's name as its host gives it: what a station writes is signed, and stays valid.
    ASSERT_EQ(writeTests(location, {{.code = "К\x1b[2J\x07", .surname = "Иванова\x1b]0;title\x07"}},
                         {QString::fromUtf8("st\xC2\x9B"
                                            "31m\r"),
                          QStringLiteral("2.01")}),
              QString());

    const Outcome listed = listOf(location);
    ASSERT_EQ(listed.exitCode, 0) << listed.error.toStdString();
    const QList<QByteArray> lines = listed.out.split('\n');
    ASSERT_EQ(lines.size(), 3); // the header, the test, and nothing after the last line end
    const QList<QByteArray> cells = lines[1].split('\t');
    ASSERT_EQ(cells.size(), 18);
    EXPECT_EQ(cells[3], QByteArray("st\\u009b31m\\x0d"));
    EXPECT_EQ(cells[4], QByteArray("К\\x1b[2J\\x07"));
    EXPECT_EQ(cells[7], QByteArray("Иванова\\x1b]0;title\\x07"));
    for (const char byte : listed.out) {
        const auto code = static_cast<unsigned char>(byte);
        EXPECT_FALSE((code < 0x20 && byte != '\t' && byte != '\n') || code == 0x7F) << int(code);
    }
    EXPECT_FALSE(listed.out.contains("\xC2\x9B"));
}

// What `fingerprint` prints, without a passphrase, is what a station given it compares: it writes to the journal
// of that key and to no other, a key planted later included. A journal that is not there exits with 7.
TEST_P(HostileJournal, TheFingerprintPrintedIsTheOneAStationGivenItAcceptsAndAPlantedKeyIsRefused) {
    const QString location = place->make();
    const Outcome printed = veltJournal({QStringLiteral("fingerprint"), QStringLiteral("--journal"), location}, {});
    ASSERT_EQ(printed.exitCode, 0) << printed.error.toStdString();
    const QString fingerprint = QString::fromUtf8(printed.out).chopped(1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{4}(-[0-9a-f]{4}){7}$")).match(fingerprint).hasMatch())
        << printed.out.toStdString();

    OutboxSettings outbox = place->outbox();
    outbox.journalFingerprint = fingerprint;
    ASSERT_EQ(writeTests(location, {{.code = "К-1", .surname = "Первова"}}, station(), outbox), QString());
    EXPECT_EQ(storedTests(location), 1);

    RawFile(location).exec(
        QStringLiteral("UPDATE journal_keys SET public_key = ?"),
        {(*makeKeys(journal::SecretPassphrase("someone else's passphrase"), PwhashLimits::minimal())).publicKey});
    const Outcome planted = veltJournal({QStringLiteral("fingerprint"), QStringLiteral("--journal"), location}, {});
    ASSERT_EQ(planted.exitCode, 0) << planted.error.toStdString();
    EXPECT_NE(planted.out, printed.out);
    // A station that never met the journal, given the fingerprint.
    outbox.path = place->file(QStringLiteral("another-outbox.sqlite"));
    StationJournal writer(location, station(), outbox);
    writeWholeTest(writer, {.code = "К-2", .surname = "Вторая"});
    ASSERT_TRUE(writer.flush(20000));
    EXPECT_EQ(storedTests(location), 1);

    const Outcome missing = veltJournal(
        {QStringLiteral("fingerprint"), QStringLiteral("--journal"), place->file(QStringLiteral("none.sqlite"))}, {});
    EXPECT_EQ(missing.exitCode, 7) << missing.error.toStdString();
    EXPECT_TRUE(missing.out.isEmpty());
}

namespace {

// What someone who could write the journal plants in it, in each engine's words, and the name of the object the
// refusal names.
struct PlantedObject {
    const char* name;
    const char* object;
    std::vector<const char*> sqlite;
    std::vector<const char*> postgres;
};

const char* const TestColumns = "id, station, program_version, date_text, start_text, started_at, sealed_key, code, "
                                "surname, end_text, finished_at, duration_s, totals, complete";

const std::vector<PlantedObject>& plantedObjects() {
    static const std::vector<PlantedObject> objects = {
        {"a trigger that brings a deleted test back",
         "keep_deleted",
         {"CREATE TRIGGER keep_deleted AFTER DELETE ON tests BEGIN INSERT INTO tests ({columns}) VALUES (OLD.id, "
          "OLD.station, OLD.program_version, OLD.date_text, OLD.start_text, OLD.started_at, OLD.sealed_key, OLD.code, "
          "OLD.surname, OLD.end_text, OLD.finished_at, OLD.duration_s, OLD.totals, OLD.complete); END"},
         {"CREATE FUNCTION keep_deleted() RETURNS trigger AS $$ BEGIN INSERT INTO tests ({columns}) SELECT OLD.*; "
          "RETURN NULL; END $$ LANGUAGE plpgsql",
          "CREATE TRIGGER keep_deleted AFTER DELETE ON tests FOR EACH ROW EXECUTE FUNCTION keep_deleted()"}},
        {"a trigger that puts a removed surname back",
         "keep_surname",
         {"CREATE TRIGGER keep_surname AFTER UPDATE OF surname ON tests BEGIN UPDATE tests SET surname = OLD.surname "
          "WHERE id = OLD.id; END"},
         {"CREATE FUNCTION keep_surname() RETURNS trigger AS $$ BEGIN NEW.surname := OLD.surname; RETURN NEW; END $$ "
          "LANGUAGE plpgsql",
          "CREATE TRIGGER keep_surname BEFORE UPDATE ON tests FOR EACH ROW EXECUTE FUNCTION keep_surname()"}},
        {"a view",
         "shown_tests",
         {"CREATE VIEW shown_tests AS SELECT id FROM tests"},
         {"CREATE VIEW shown_tests AS SELECT id FROM tests"}},
        {"an index",
         "tests_by_station",
         {"CREATE INDEX tests_by_station ON tests (station)"},
         {"CREATE INDEX tests_by_station ON tests (station)"}},
    };
    return objects;
}

} // namespace

// An object of the database that the journal's version does not make refuses the journal for the verbs that
// change it and for those that read it alike, before anything is read or changed: a planted trigger would keep
// a deleted test or a removed surname. The station writes nothing more to it either.
TEST_P(HostileJournal, PlantedObjectsRefuseTheJournalBeforeAnythingIsReadOrChanged) {
    for (const PlantedObject& planted : plantedObjects()) {
        SCOPED_TRACE(planted.name);
        const JournalPlace journal(GetParam());
        const QString location = journal.make();
        ASSERT_EQ(writeTests(location, {{.code = "К-1", .surname = "Иванова"}}), QString());
        const QString id = RawFile(location).value(QStringLiteral("SELECT id FROM tests")).toString();
        ASSERT_FALSE(id.isEmpty());
        {
            RawFile raw(location);
            for (const char* statement : GetParam() == Engine::Postgres ? planted.postgres : planted.sqlite) {
                raw.exec(QString::fromLatin1(statement).replace(QStringLiteral("{columns}"),
                                                                QString::fromLatin1(TestColumns)));
            }
        }
        const QByteArray before = journal.digest();

        for (const QStringList& verb : std::vector<QStringList>{
                 {"delete", "--yes", "--id", id}, {"forget-surname", "--yes", "--id", id}, {"list"}}) {
            const Outcome refused = veltJournal(withJournal(location, verb));
            EXPECT_EQ(refused.exitCode, 4) << verb.front().toStdString() << ": " << refused.error.toStdString();
            EXPECT_TRUE(refused.out.isEmpty()) << verb.front().toStdString();
            EXPECT_TRUE(refused.error.contains(QStringLiteral("в журнале есть чужие объекты базы данных")))
                << refused.error.toStdString();
            EXPECT_TRUE(refused.error.contains(QStringLiteral("«%1»").arg(QLatin1String(planted.object))))
                << refused.error.toStdString();
            EXPECT_EQ(journal.digest(), before) << verb.front().toStdString();
        }
        const QString failure =
            writeTests(location, {{.code = "К-2", .surname = "Петров"}}, station(), journal.outbox());
        EXPECT_TRUE(failure.contains(QStringLiteral("чужие объекты"))) << failure.toStdString();
        EXPECT_EQ(storedTests(location), 1);
    }
}

INSTANTIATE_FOR_BOTH_ENGINES(HostileJournal);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
