// SPDX-License-Identifier: GPL-3.0-or-later
// Journals kept by older programs, made with the SQL of their version, on both engines: only the conductor upgrades
// them, once the passphrase opened the key; the tests that hold are accepted with the conductor's signature, the
// rest kept unsigned, the stations that wrote before wait to be approved, and the audit begins with the upgrade. A
// station meanwhile writes nothing into such a journal and keeps its steps.

#include "journal/AuditLog.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalKeys.h"
#include "journal/JournalMaintenance.h"
#include "journal/JournalReader.h"
#include "journal/SignedMessage.h"
#include "journal/Signing.h"
#include "journal/StationJournal.h"
#include "tests/support/JournalFiles.h"
#include "tests/support/PrivateFoldersMain.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

using namespace journal;
using namespace journal::testing;

namespace {

class OlderJournalUpgrade : public EngineTest {};

SecretBytes journalSecretKey(JournalConnection& connection) {
    return keysOrThrow(openSecretKey(loadKeys(connection), journal::SecretPassphrase(Passphrase)));
}

MessageValues rowOf(JournalRows& rows, const QStringList& columns) {
    MessageValues values;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        values.emplace_back(columns[i], rows.value(static_cast<int>(i)));
    }
    return values;
}

// Whether the test's acceptance holds for the conductor's key over its rows as they are stored now.
bool acceptanceHolds(const QString& location, const QString& testId) {
    const std::unique_ptr<JournalConnection> connection =
        JournalConnection::openForReading(location, ReadAccess::ReadOnly);
    const SecretBytes secretKey = journalSecretKey(*connection);
    JournalRows test =
        connection->select(QStringLiteral("SELECT %1, accepted_at, acceptance_signature FROM tests WHERE id = ?")
                               .arg(acceptedTestColumns().join(',')),
                           {testId});
    EXPECT_TRUE(test.next());
    const MessageValues testRow = rowOf(test, acceptedTestColumns());
    const QString acceptedAt = test.value(static_cast<int>(acceptedTestColumns().size())).toString();
    const QByteArray signature = test.value(static_cast<int>(acceptedTestColumns().size()) + 1).toByteArray();
    std::vector<MessageValues> topicRows;
    JournalRows topics = connection->select(
        QStringLiteral("SELECT %1 FROM topics WHERE test_id = ? ORDER BY topic").arg(acceptedTopicColumns().join(',')),
        {testId});
    while (topics.next()) {
        topicRows.push_back(rowOf(topics, acceptedTopicColumns()));
    }
    const QByteArray id = journalId(loadPublicKey(*connection));
    return signatureHolds(signature, acceptanceMessage(id, testId, acceptedAt, testRow, topicRows).bytes(),
                          conductorSigningKeys(secretKey).publicKey);
}

} // namespace

TEST_P(OlderJournalUpgrade, TheConductorAcceptsWhatHoldsKeepsTheRestUnsignedAndEnrolsTheStations) {
    for (const int version : {1, 3}) {
        SCOPED_TRACE(version);
        const JournalPlace older(GetParam());
        ASSERT_EQ(older.problem(), QString());
        const QString location = older.location();
        makeOlderJournal(location, version, true);
        const QByteArray before = older.digest();

        EXPECT_THROW(JournalReader::open(location, journal::SecretPassphrase("wrong")), JournalError);
        EXPECT_EQ(older.digest(), before);
        EXPECT_EQ(JournalConnection::openForReading(location, ReadAccess::ReadOnly)->version(), version);

        const std::unique_ptr<JournalReader> reader =
            JournalReader::open(location, journal::SecretPassphrase(Passphrase));
        EXPECT_EQ(reader->schemaVersion(), SchemaVersion);
        RawFile raw(location);
        EXPECT_FALSE(raw.value(QStringLiteral("SELECT accepted_at FROM tests WHERE id = 'old-test'")).isNull());
        EXPECT_TRUE(acceptanceHolds(location, QStringLiteral("old-test")));
        EXPECT_TRUE(raw.value(QStringLiteral("SELECT accepted_at FROM tests WHERE id = 'tampered-test'")).isNull());
        EXPECT_TRUE(
            raw.value(QStringLiteral("SELECT acceptance_signature FROM tests WHERE id = 'tampered-test'")).isNull());
        EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM tests")).toInt(), 2);

        // The signature covers the rows: one changed after the upgrade no longer holds.
        raw.exec(QStringLiteral("UPDATE tests SET duration_s = 1300 WHERE id = 'old-test'"));
        EXPECT_FALSE(acceptanceHolds(location, QStringLiteral("old-test")));
        raw.exec(QStringLiteral("UPDATE tests SET duration_s = 1200 WHERE id = 'old-test'"));
        raw.exec(QStringLiteral("UPDATE topics SET answered_at = '2024-02-01T08:04:00.000+03:00' WHERE test_id = "
                                "'old-test' AND topic = 4"));
        EXPECT_FALSE(acceptanceHolds(location, QStringLiteral("old-test")));

        EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM stations WHERE id LIKE 'прежняя-%' AND public_key "
                                           "IS NULL AND decision IS NULL AND name IN ('old-station', "
                                           "'other-station')"))
                      .toInt(),
                  2);

        const AuditReading audit = AuditLog::read(*reader);
        EXPECT_TRUE(audit.intact()) << audit.problem.toStdString();
        ASSERT_EQ(audit.entries.size(), 1u);
        EXPECT_EQ(audit.entries[0].entry, 1);
        EXPECT_EQ(audit.entries[0].action, audit::Upgrade);
        const QString& details = audit.entries[0].details;
        EXPECT_TRUE(details.contains(QStringLiteral("принято: 1, не принято: 1 (id: tampered-test)")))
            << details.toStdString();
        EXPECT_TRUE(details.contains(QStringLiteral("станций ждут подтверждения: 2"))) << details.toStdString();
        EXPECT_FALSE(details.contains(QStringLiteral("Старова")) || details.contains(QStringLiteral("V1")));

        // Opened again, the journal is not upgraded a second time.
        EXPECT_EQ(AuditLog::read(*JournalReader::open(location, journal::SecretPassphrase(Passphrase))).entries.size(),
                  1u);
    }
}

// The station keeps its steps in its outbox, says at the result that the conductor must open the journal first,
// and writes them once the conductor has upgraded it.
TEST_P(OlderJournalUpgrade, AStationWritesNothingUntilTheConductorUpgradedTheJournal) {
    const QString location = place->location();
    makeOlderJournal(location, 3);
    const QByteArray before = place->digest();
    {
        StationJournal writer(location, station(), place->outbox());
        QSignalSpy waiting(&writer, &StationJournal::resultWaiting);
        writeWholeTest(writer, {.code = "V2", .surname = "Новова"});
        ASSERT_TRUE(writer.flush(30000));
        QCoreApplication::processEvents();
        ASSERT_EQ(waiting.count(), 1);
        const QString reason = waiting.at(0).at(1).toString();
        EXPECT_TRUE(reason.contains(QStringLiteral("проводящий должен сначала открыть журнал в программе проводящего")))
            << reason.toStdString();
        EXPECT_EQ(writer.queuedSteps(), 9);
        EXPECT_EQ(place->digest(), before);
        EXPECT_EQ(JournalConnection::openForReading(location, ReadAccess::ReadOnly)->version(), 3);

        JournalReader::open(location, journal::SecretPassphrase(Passphrase)).reset();
        EXPECT_TRUE(writer.waitUntilDelivered(30000));
    }
    approveStations(location);
    const std::vector<StoredTest> tests =
        JournalReader::open(location, journal::SecretPassphrase(Passphrase))->tests({}, true);
    ASSERT_EQ(tests.size(), 2u);
    EXPECT_EQ(tests[1].code, QStringLiteral("V2"));
    EXPECT_TRUE(tests[1].complete);
}

// A new passphrase is a change too: the journal is upgraded first, and the audit says both, signed with the key the
// journal keeps whatever its passphrase.
TEST_P(OlderJournalUpgrade, APassphraseChangeUpgradesTheJournalFirst) {
    const QString location = place->location();
    makeOlderJournal(location, 1);
    changePassphrase(location, journal::SecretPassphrase(Passphrase), journal::SecretPassphrase(NewPassphrase),
                     PwhashLimits::minimal());
    const AuditReading audit = AuditLog::read(*JournalReader::open(location, journal::SecretPassphrase(NewPassphrase)));
    EXPECT_TRUE(audit.intact()) << audit.problem.toStdString();
    ASSERT_EQ(audit.entries.size(), 2u);
    EXPECT_EQ(audit.entries[0].action, audit::Upgrade);
    EXPECT_EQ(audit.entries[1].action, audit::ChangePassphrase);
}

INSTANTIATE_FOR_BOTH_ENGINES(OlderJournalUpgrade);

int main(int argc, char** argv) {
    return journal::testing::runInPrivateFolders(argc, argv);
}
