// SPDX-License-Identifier: GPL-3.0-or-later
// The conductor's audit and the stations' approvals through VELTJournal, as a conductor runs it, on a real journal in
// a file and on the server: every change has its signed entry, and an audit changed behind the program's back, an
// entry taken out, altered, moved, cut from the end or forged with another key, is found and named.

#include "journal/AuditLog.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalReader.h"
#include "journal/SignedMessage.h"
#include "journal/Signing.h"
#include "tests/conductor/CommandRuns.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace journal;
using namespace journal::testing;

namespace {

// Runs VELTJournal as a separate process for each command and judges it by exit code, printed text
// and the audit it leaves. The fixture stores two tests from a waiting station and keeps the
// journal's location and the test ids, which run() and the cases use. To damage an audit the cases
// change its table directly through RawFile, then let the audit command look at it. The order of
// commands matters: entries are numbered from 1 in the order the changes are made, and the program
// remembers between runs which entry it saw last.
class ConductorAudit : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so both are
        // asked about here before place is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        location = place->make();
        // The stations stay waiting, so that the audit holds only what each case does.
        ASSERT_EQ(writeTests(location, {{.code = "К-1", .surname = "Иванова"}, {.code = "К-2", .surname = "Петров"}},
                             station(), {}, Approval::Pending),
                  QString());
        // Ids are known only once the tests are stored, so they are read back. The cases use
        // ids[0] and ids[1] and do not depend on which of the two surnames comes first.
        for (const StoredTest& test : JournalReader::open(location, journal::SecretPassphrase(Passphrase))->tests()) {
            ids << test.id;
        }
    }

    // The default input is the one passphrase line that --passphrase-stdin, added by withJournal,
    // calls for. A case that changes the passphrase has to pass its own input from then on.
    Outcome run(const QStringList& arguments, const QByteArray& input = Passphrase + "\n") const {
        return veltJournal(withJournal(location, arguments), input);
    }

    // A station's request as the station inserts it; returns its id.
    QString stationAsks() const {
        // New keys at each call give each station an id of its own, since the id is derived from
        // the public key. The name is the same for all of them, so a case that asks twice can tell
        // the stations apart by id only.
        const SigningKeys keys = makeSigningKeys();
        const QString id = stationIdOf(keys.publicKey);
        // The row goes in without a command of the conductor, so it adds no entry to the audit and
        // the station is listed as waiting.
        RawFile(location).exec(QStringLiteral("INSERT INTO stations (id, name, public_key, requested_at) VALUES (?, "
                                              "'класс-1', ?, '2024-03-05T09:00:00.000+03:00')"),
                               {id, keys.publicKey});
        return id;
    }

    // Where the fixture's journal is, in the form that --journal takes.
    QString location;
    // The ids of the two stored tests, in the order the reader gives them.
    QStringList ids;
};

// Skipping empty parts drops the piece after the last line end, so the size is the number of lines
// that hold text, and empty output gives 0.
QStringList lines(const QByteArray& out) {
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// An entry signed with a key of somebody else's, numbered and chained as the conductor's would be.
void forgeEntry(const QString& location, qint64 entry, const QString& details) {
    // The audit is read before any row is deleted, so the hash to chain to comes from the audit as
    // the program left it.
    const AuditReading audit = AuditLog::read(*JournalReader::open(location, journal::SecretPassphrase(Passphrase)));
    // Entries count from 1 and the vector from 0, so the entry before number N is at N - 2: for
    // entry 4 that is index 2, which holds entry 3. The first entry has nothing before it and
    // takes an empty hash. The entries up to N - 1 must all be present.
    const QByteArray previous = entry > 1 ? audit.entries[static_cast<std::size_t>(entry - 2)].hash : QByteArray();
    const QByteArray id = conductorSigner(location).journalId();
    const QString at = QStringLiteral("2024-03-06T10:00:00.000+03:00");
    // Journal id, number, time, action, details and previous hash are all consistent with the row
    // inserted below, which leaves the signing key as the only thing wrong with the entry.
    const SignedMessage message = auditEntryMessage(id, entry, at, audit::DeleteTests, details, previous);
    RawFile raw(location);
    // Frees the number when an entry is replaced. When the forged entry goes past the end, as
    // number 4 after three, this deletes nothing.
    raw.exec(QStringLiteral("DELETE FROM audit WHERE entry = ?"), {entry});
    raw.exec(QStringLiteral("INSERT INTO audit (entry, at, action, details, signature) VALUES (?, ?, ?, ?, ?)"),
             {entry, at, audit::DeleteTests, details, signMessage(message.bytes(), makeSigningKeys().secretKey)});
}

// One way to damage an audit of three entries: the name labels a failure, alter is given the
// journal's location, and told is UTF-8 text that the error output must contain.
struct Alteration {
    const char* name;
    std::function<void(const QString& location)> alter;
    const char* told;
};

} // namespace

TEST_P(ConductorAudit, EveryChangeOfTheConductorHasItsSignedEntryAndAuditPrintsThem) {
    const QString station = stationAsks();
    // The entries are compared by position, so this order must match the expected list below.
    // Revoking comes after approving because the station is looked up as revoked at the end.
    const std::vector<QStringList> changes = {
        {"team-name", "--id", ids[0], "--team", "Склад"},
        {"team-name", "--id", ids[0], "--clear"},
        {"forget-surname", "--id", ids[0], "--yes"},
        {"delete", "--id", ids[1], "--yes"},
        {"stations", "approve", station},
        {"stations", "revoke", station},
    };
    for (const QStringList& change : changes) {
        const Outcome changed = run(change);
        // The case stops at the first change that fails, since the entries after it could no
        // longer be matched by number.
        ASSERT_EQ(changed.exitCode, 0) << change.join(' ').toStdString() << ": " << changed.error.toStdString();
    }
    // The command reads two lines, the present passphrase and then the new one. Every later
    // command on this journal has to be given NewPassphrase.
    const Outcome passphrase = run({QStringLiteral("passphrase")}, Passphrase + "\n" + NewPassphrase + "\n");
    ASSERT_EQ(passphrase.exitCode, 0) << passphrase.error.toStdString();

    // The key the audit is signed with stays with the journal's key, whatever its passphrase.
    const Outcome audited = run({QStringLiteral("audit")}, NewPassphrase + "\n");
    ASSERT_EQ(audited.exitCode, 0) << audited.error.toStdString();
    const QStringList entries = lines(audited.out);
    // Six changes and the new passphrase make seven entries. The last has no id to look for: its
    // empty string is contained in any text, so only its number and action are really checked.
    const std::vector<std::pair<QString, QString>> expected = {
        {"назначение команды", ids[0]}, {"снятие команды", ids[0]},         {"удаление фамилий", ids[0]},
        {"удаление тестов", ids[1]},    {"подтверждение станции", station}, {"отзыв станции", station},
        {"смена пароля", QString()},
    };
    ASSERT_EQ(entries.size(), static_cast<qsizetype>(expected.size())) << audited.out.toStdString();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const QStringList cells = entries[static_cast<qsizetype>(i)].split(QLatin1Char('\t'));
        // The cells are the number, one that is not compared, the action and the details.
        ASSERT_EQ(cells.size(), 4) << entries[static_cast<qsizetype>(i)].toStdString();
        EXPECT_EQ(cells[0], QString::number(i + 1));
        EXPECT_EQ(cells[2], expected[i].first);
        EXPECT_TRUE(cells[3].contains(expected[i].second)) << cells[3].toStdString();
    }
    // The commands above were given the team name, and the tests have codes and surnames, but the
    // audit may speak of tests by id only.
    for (const char* personal : {"Иванова", "Петров", "К-1", "К-2", "Склад"}) {
        EXPECT_FALSE(QString::fromUtf8(audited.out).contains(QString::fromUtf8(personal))) << personal;
    }

    const Outcome listed = run({QStringLiteral("stations"), QStringLiteral("list")}, NewPassphrase + "\n");
    ASSERT_EQ(listed.exitCode, 0) << listed.error.toStdString();
    // The station that wrote the fixture's tests waits, beside the one revoked.
    const QStringList stations = lines(listed.out);
    // A heading and two stations; the heading is printed even when there are no stations.
    ASSERT_EQ(stations.size(), 3);
    const QStringList revoked = stations.filter(station);
    ASSERT_EQ(revoked.size(), 1) << listed.out.toStdString();
    EXPECT_EQ(revoked[0].split(QLatin1Char('\t')).mid(0, 2), (QStringList{station, QStringLiteral("класс-1")}));
    EXPECT_TRUE(revoked[0].contains(QStringLiteral("отозвана"))) << revoked[0].toStdString();
}

TEST_P(ConductorAudit, StationsAreListedApprovedAllAtOnceAndAnUnknownIdChangesNothing) {
    const QString first = stationAsks();
    const QString second = stationAsks();
    // The known id comes first on purpose: a command that approved stations one by one until it
    // met the unknown id would leave only two waiting, and the count of three below would fail.
    const Outcome unknown =
        run({QStringLiteral("stations"), QStringLiteral("approve"), first, QStringLiteral("no-such")});
    EXPECT_EQ(unknown.exitCode, 8) << unknown.error.toStdString();
    EXPECT_TRUE(unknown.error.contains(QStringLiteral("no-such"))) << unknown.error.toStdString();
    // The two that asked, and the one that wrote the fixture's tests.
    const Outcome pending = run({QStringLiteral("stations"), QStringLiteral("list")});
    EXPECT_EQ(pending.out.count("ожидает подтверждения"), 3) << pending.out.toStdString();

    const Outcome approved =
        run({QStringLiteral("stations"), QStringLiteral("approve"), QStringLiteral("--all-pending")});
    ASSERT_EQ(approved.exitCode, 0) << approved.error.toStdString();
    EXPECT_TRUE(approved.error.contains(QStringLiteral("подтверждено станций: 3"))) << approved.error.toStdString();
    const Outcome listed = run({QStringLiteral("stations"), QStringLiteral("list")});
    // The tabs make the word match as a whole cell.
    EXPECT_EQ(listed.out.count("\tподтверждена\t"), 3) << listed.out.toStdString();
    // One command wrote three entries, one for each station approved, and the refused command
    // before it wrote none.
    EXPECT_EQ(lines(run({QStringLiteral("audit")}).out).size(), 3);
    // Wrong usage has exit code 2, apart from the 8 of an id that is not found: a missing verb, a
    // missing id, a word too many, or ids given together with --all-pending.
    for (const QStringList& wrong : std::vector<QStringList>{{"stations"},
                                                             {"stations", "approve"},
                                                             {"stations", "revoke"},
                                                             {"stations", "list", first},
                                                             {"stations", "approve", first, "--all-pending"},
                                                             {"audit", "extra"}}) {
        EXPECT_EQ(run(wrong).exitCode, 2) << wrong.join(' ').toStdString();
    }
}

TEST_P(ConductorAudit, AnAuditAlteredBehindTheProgramsBackIsFoundAndTheEntryNamed) {
    // Each alteration meets the same three entries, made by naming a team, clearing it and
    // forgetting a surname. The numbers in the expected messages count on that.
    const std::vector<Alteration> alterations = {
        {"an entry taken out",
         [](const QString& at) { RawFile(at).exec(QStringLiteral("DELETE FROM audit WHERE entry = 2")); },
         "нарушен на записи 2: записи с номером 2 нет"},
        {"an entry's details changed",
         [](const QString& at) {
             // The signature stays as it was, so it no longer fits the details.
             RawFile(at).exec(QStringLiteral("UPDATE audit SET details = 'тестов: 0 (id: other)' WHERE entry = 2"));
         },
         "нарушен на записи 2: ее подпись не сходится"},
        {"two entries moved",
         [](const QString& at) {
             // The two entries swap numbers by way of 11 and 12, so that no two rows have the same
             // number at any step. The number is part of what is signed, so both signatures stop
             // fitting and the first of them, entry 1, is named.
             RawFile raw(at);
             raw.exec(QStringLiteral("UPDATE audit SET entry = entry + 10 WHERE entry IN (1, 2)"));
             raw.exec(QStringLiteral("UPDATE audit SET entry = 2 WHERE entry = 11"));
             raw.exec(QStringLiteral("UPDATE audit SET entry = 1 WHERE entry = 12"));
         },
         "нарушен на записи 1: ее подпись не сходится"},
        {"the last entry cut off",
         [](const QString& at) { RawFile(at).exec(QStringLiteral("DELETE FROM audit WHERE entry = 3")); },
         "из журнала действий пропали записи: эта программа уже видела запись 3, а теперь последняя проверенная — 2"},
        {"an entry forged with another key",
         [](const QString& at) { forgeEntry(at, 4, QStringLiteral("тестов: 1 (id: forged)")); },
         "нарушен на записи 4: ее подпись не сходится"},
        {"an entry replaced by one forged with another key",
         [](const QString& at) { forgeEntry(at, 2, QStringLiteral("тестов: 1 (id: forged)")); },
         "нарушен на записи 2: ее подпись не сходится"},
    };
    for (const Alteration& alteration : alterations) {
        SCOPED_TRACE(alteration.name);
        // A new journal each time, so that neither the damage nor what the program remembers of
        // the journal is carried from one alteration to the next.
        const JournalPlace journal(GetParam());
        const QString at = journal.make();
        ASSERT_EQ(writeTests(at, {{.code = "К-1", .surname = "Иванова"}}, station(), {}, Approval::Pending), QString());
        const QString id = JournalReader::open(at, journal::SecretPassphrase(Passphrase))->tests().front().id;
        for (const QStringList& change : std::vector<QStringList>{{"team-name", "--id", id, "--team", "Склад"},
                                                                  {"team-name", "--id", id, "--clear"},
                                                                  {"forget-surname", "--id", id, "--yes"}}) {
            ASSERT_EQ(veltJournal(withJournal(at, change)).exitCode, 0) << change.join(' ').toStdString();
        }
        // No audit command has run on this journal yet. That the program knows of entry 3 when it
        // has been cut off can come only from the commands that made the changes.
        alteration.alter(at);
        const Outcome audited = veltJournal(withJournal(at, {QStringLiteral("audit")}));
        // Exit code 10 tells of an audit that does not hold, whatever the damage; the text tells
        // which entry. The checks do not stop the loop, so the other alterations are still tried.
        EXPECT_EQ(audited.exitCode, 10) << audited.error.toStdString();
        EXPECT_TRUE(audited.error.contains(QString::fromUtf8(alteration.told))) << audited.error.toStdString();
    }
}

// Entries cut from the end leave a chain that holds by itself: only what the program remembers finds them.
TEST_P(ConductorAudit, TheLastEntriesCutAreFoundByWhatTheProgramRemembersOnly) {
    ASSERT_EQ(run({QStringLiteral("team-name"), QStringLiteral("--id"), ids[0], QStringLiteral("--team"),
                   QStringLiteral("Склад")})
                  .exitCode,
              0);
    ASSERT_EQ(run({QStringLiteral("delete"), QStringLiteral("--id"), ids[1], QStringLiteral("--yes")}).exitCode, 0);
    // Entry 1 is left alone, correctly signed and with nothing missing before it.
    RawFile(location).exec(QStringLiteral("DELETE FROM audit WHERE entry = 2"));

    // An empty configuration folder stands in for a program that has never seen this journal,
    // because what it remembers is kept under XDG_CONFIG_HOME. The folder is deleted with this
    // object, which must therefore outlive the run.
    QTemporaryDir elsewhere;
    QProcessEnvironment otherSettings = QProcessEnvironment::systemEnvironment();
    otherSettings.insert(QStringLiteral("XDG_CONFIG_HOME"), elsewhere.path());
    const Outcome fresh =
        veltJournal(withJournal(location, {QStringLiteral("audit")}), Passphrase + "\n", otherSettings);
    EXPECT_EQ(fresh.exitCode, 0) << fresh.error.toStdString();
    EXPECT_EQ(lines(fresh.out).size(), 1);

    const Outcome remembered = run({QStringLiteral("audit")});
    EXPECT_EQ(remembered.exitCode, 10) << remembered.error.toStdString();
    EXPECT_TRUE(remembered.error.contains(QStringLiteral("пропали записи"))) << remembered.error.toStdString();
    // Found again at every look: what was seen before is not forgotten for what is left, nor for a change made since.
    EXPECT_EQ(run({QStringLiteral("audit")}).exitCode, 10);
    // The change is accepted, and its entry takes the number freed by the cut, so the audit
    // reaches 2 again. Comparing the last number alone would now find nothing.
    ASSERT_EQ(run({QStringLiteral("forget-surname"), QStringLiteral("--id"), ids[0], QStringLiteral("--yes")}).exitCode,
              0);
    EXPECT_EQ(run({QStringLiteral("audit")}).exitCode, 10);
}

// A journal whose audit went on elsewhere from an earlier state (a copy put back and changed) holds by itself, but
// its entry of the number seen before is another one.
TEST_P(ConductorAudit, AnEntrySeenBeforeAndReplacedByAnotherIsFound) {
    for (const QStringList& change : std::vector<QStringList>{{"team-name", "--id", ids[0], "--team", "Склад"},
                                                              {"team-name", "--id", ids[0], "--clear"}}) {
        ASSERT_EQ(run(change).exitCode, 0) << change.join(' ').toStdString();
    }
    RawFile(location).exec(QStringLiteral("DELETE FROM audit WHERE entry = 2"));
    // Unlike forgeEntry, this signs with the conductor's real key, so the new entry 2 fits entry 1
    // and its signature holds.
    const AuditSigner signer = conductorSigner(location);
    // The entry is appended from the test's own process and not by a command, so the program still
    // remembers the earlier entry 2.
    const std::unique_ptr<JournalConnection> connection = JournalConnection::openExisting(location);
    connection->inTransaction([&] { AuditLog::append(*connection, signer, audit::DeleteTests, QStringLiteral("x")); });

    const Outcome audited = run({QStringLiteral("audit")});
    EXPECT_EQ(audited.exitCode, 10) << audited.error.toStdString();
    EXPECT_TRUE(audited.error.contains(QStringLiteral("запись 2 журнала действий не та, что эта программа видела")))
        << audited.error.toStdString();
}

// The reading verbs leave an older journal as it is: it has neither an audit nor stations until it is upgraded.
TEST_P(ConductorAudit, AnOlderJournalReadAsItIsHasNeitherAuditNorStationsYet) {
    // The fixture's own place already holds a journal of the present version, so the older one
    // gets a place of its own.
    const JournalPlace older(GetParam());
    ASSERT_EQ(older.problem(), QString());
    makeOlderJournal(older.location(), 3);
    // Taken before both reading commands and compared after them, so a change made by either is
    // seen.
    const QByteArray before = older.digest();
    const Outcome audited = veltJournal(withJournal(older.location(), {QStringLiteral("audit")}));
    EXPECT_EQ(audited.exitCode, 0) << audited.error.toStdString();
    // The notice goes to the error output and leaves standard output empty, and an older journal
    // is no failure: the exit code is 0.
    EXPECT_TRUE(audited.out.isEmpty());
    EXPECT_TRUE(audited.error.contains(QStringLiteral("журнал старой версии"))) << audited.error.toStdString();
    const Outcome listed =
        veltJournal(withJournal(older.location(), {QStringLiteral("stations"), QStringLiteral("list")}));
    EXPECT_EQ(listed.exitCode, 0) << listed.error.toStdString();
    EXPECT_EQ(lines(listed.out).size(), 1);
    EXPECT_EQ(older.digest(), before);

    // The first command that may change it upgrades it, and the upgrade is the audit's first entry.
    const Outcome approved = veltJournal(withJournal(
        older.location(), {QStringLiteral("stations"), QStringLiteral("approve"), QStringLiteral("--all-pending")}));
    EXPECT_EQ(approved.exitCode, 0) << approved.error.toStdString();
    const QStringList entries = lines(veltJournal(withJournal(older.location(), {QStringLiteral("audit")})).out);
    // The approval adds no entry of its own, since the one station the upgraded journal has is not
    // waiting for approval.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].startsWith(QStringLiteral("1\t"))) << entries[0].toStdString();
    EXPECT_TRUE(entries[0].contains(
        QStringLiteral("\tобновление журнала\tжурнал обновлен с версии 3 до версии %1").arg(journal::SchemaVersion)))
        << entries[0].toStdString();
    const Outcome stations =
        veltJournal(withJournal(older.location(), {QStringLiteral("stations"), QStringLiteral("list")}));
    ASSERT_EQ(lines(stations.out).size(), 2);
    EXPECT_TRUE(lines(stations.out)[1].startsWith(QStringLiteral("прежняя-"))) << stations.out.toStdString();
    EXPECT_TRUE(lines(stations.out)[1].endsWith(QStringLiteral("\t1"))) << stations.out.toStdString();
}

// Runs each TEST_P above once on a journal file and once on the server.
INSTANTIATE_FOR_BOTH_ENGINES(ConductorAudit);

int main(int argc, char** argv) {
    // Made before the first test and kept until the last, for the Qt classes they use. No event
    // loop is started, as the waits on QProcess block by themselves.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
