// SPDX-License-Identifier: GPL-3.0-or-later
// A key planted in a real journal, on either engine, by another program: the station that met the journal
// before writes nothing to it, says so and logs it without anybody's data, and writes again once the real key
// is back. A station given the fingerprint of the conductor's key trusts no other from its first contact on.

#include "common/SettingsKeys.h"
#include "journal/JournalReader.h"
#include "tests/support/EngineTest.h"
#include "tests/support/JournalFiles.h"
#include "tests/support/PrivateFoldersMain.h"
#include "tests/support/WrittenTests.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace journal;
using namespace journal::testing;

namespace {

// What the station logs while a test runs.
class LogCapture {
public:
    LogCapture() : previous_(qInstallMessageHandler(&LogCapture::capture)) { lines().clear(); }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    QString text() const { return lines().join(QLatin1Char('\n')); }

private:
    static QStringList& lines() {
        static QStringList captured;
        return captured;
    }
    static void capture(QtMsgType, const QMessageLogContext&, const QString& message) { lines().append(message); }
    QtMessageHandler previous_;
};

// A station whose results are counted: a journal of another key, a test lost.
struct PinnedStation {
    PinnedStation(const QString& location, const OutboxSettings& outbox)
        : writer(location, station(), outbox), keyChanges(&writer, &StationJournal::journalKeyChanged),
          failures(&writer, &StationJournal::writeFailed) {}
    void settle() {
        ASSERT_TRUE(writer.flush(20000));
        QCoreApplication::processEvents();
    }
    StationJournal writer;
    QSignalSpy keyChanges;
    QSignalSpy failures;
};

QByteArray someoneElsesKey() {
    return (*makeKeys(journal::SecretPassphrase("someone else's passphrase"), PwhashLimits::minimal())).publicKey;
}

class KeyPinOn : public EngineTest {
protected:
    qint64 rows(const char* table) {
        return RawFile(place->location()).value(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
    }
    QByteArray journalKey() {
        return RawFile(place->location()).value(QStringLiteral("SELECT public_key FROM journal_keys")).toByteArray();
    }
    void putKey(const QByteArray& key) {
        RawFile(place->location()).exec(QStringLiteral("UPDATE journal_keys SET public_key = ?"), {key});
    }
    std::vector<StoredTest> journalTests() {
        approveStations(place->location());
        return JournalReader::open(place->location(), journal::SecretPassphrase(Passphrase))->tests({}, true);
    }
};

TEST_P(KeyPinOn, AKeyPlantedAfterTheFirstContactGetsNothingAndTheRealKeyBackIsWrittenAgain) {
    const QString location = place->make();
    const OutboxSettings outbox = place->outbox();
    ASSERT_EQ(writeTests(location, {{.code = "К-1", .surname = "Первова"}}, station(), outbox), QString());
    const QByteArray realKey = journalKey();
    putKey(someoneElsesKey());
    {
        const LogCapture log;
        PinnedStation station(location, outbox);
        writeWholeTest(station.writer, {.code = "SECRET-CODE-2", .surname = "Zybrowsky", .start = {10, 0, 0, 0}});
        station.settle();
        EXPECT_EQ(station.keyChanges.count(), 1);
        EXPECT_EQ(station.failures.count(), 0);
        EXPECT_EQ(rows("tests"), 1);
        EXPECT_EQ(rows("topics"), 7);
        EXPECT_EQ(station.writer.queuedSteps(), 9) << "the test waits on the station, sealed to the real key";
        EXPECT_TRUE(log.text().contains(QStringLiteral("ключ журнала изменился"))) << log.text().toStdString();
        EXPECT_FALSE(log.text().contains(QStringLiteral("SECRET-CODE-2")));
        EXPECT_FALSE(log.text().contains(QStringLiteral("Zybrowsky")));

        putKey(realKey);
        ASSERT_TRUE(station.writer.waitUntilDelivered(20000));
        writeWholeTest(station.writer, {.code = "К-3", .surname = "Третьякова", .start = {11, 0, 0, 0}});
        ASSERT_TRUE(station.writer.waitUntilDelivered(20000));
        QCoreApplication::processEvents();
        EXPECT_EQ(station.keyChanges.count(), 1);
    }
    const std::vector<StoredTest> tests = journalTests();
    ASSERT_EQ(tests.size(), 3u);
    EXPECT_EQ(tests[1].surname, QStringLiteral("Zybrowsky"));
    EXPECT_EQ(tests[2].surname, QStringLiteral("Третьякова"));
    EXPECT_TRUE(tests[1].complete && tests[2].complete);
}

// The fingerprint as the conductor's program printed it, or as a person typed it.
TEST_P(KeyPinOn, AGivenFingerprintRefusesAJournalOfAnotherKeyAtTheFirstContactAndAcceptsItsOwn) {
    const QString location = place->make();
    OutboxSettings outbox = place->outbox();
    outbox.journalFingerprint = keyFingerprint(someoneElsesKey());
    {
        PinnedStation station(location, outbox);
        writeWholeTest(station.writer, {.code = "К-1", .surname = "Первова"});
        station.settle();
        EXPECT_EQ(station.keyChanges.count(), 1);
        EXPECT_EQ(station.failures.count(), 0);
        EXPECT_EQ(rows("tests"), 0);
    }
    EXPECT_EQ(RawFile(outbox.path).value(QStringLiteral("SELECT count(*) FROM server_keys")).toInt(), 0)
        << "a refused key is not remembered";

    outbox.path = place->file(QStringLiteral("another-outbox.sqlite"));
    outbox.journalFingerprint = keyFingerprint(journalKey()).toUpper().replace(QLatin1Char('-'), QLatin1Char(' '));
    {
        PinnedStation station(location, outbox);
        writeWholeTest(station.writer, {.code = "К-2", .surname = "Вторая"});
        ASSERT_TRUE(station.writer.waitUntilDelivered(20000));
        QCoreApplication::processEvents();
        EXPECT_EQ(station.keyChanges.count(), 0);
        EXPECT_EQ(station.failures.count(), 0);
    }
    const std::vector<StoredTest> tests = journalTests();
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_EQ(tests[0].surname, QStringLiteral("Вторая"));
}

// A conductor who made a new journal on purpose gives the station its fingerprint: the station then writes to it
// and remembers its key in place of the one it met first, so that it goes on without the setting.
TEST_P(KeyPinOn, AGivenFingerprintMovesAPinnedStationToTheNewKey) {
    const QString location = place->make();
    OutboxSettings outbox = place->outbox();
    ASSERT_EQ(writeTests(location, {{.code = "К-1", .surname = "Первова"}}, station(), outbox), QString());
    const QByteArray newKey = someoneElsesKey();
    putKey(newKey);
    outbox.journalFingerprint = keyFingerprint(newKey);
    // The journal's key is not one the fixtures' passphrase opens: nobody approves the station there.
    ASSERT_EQ(writeTests(location, {{.code = "К-2", .surname = "Вторая"}}, station(), outbox, Approval::Pending),
              QString());
    EXPECT_EQ(rows("tests"), 2);
    EXPECT_EQ(RawFile(outbox.path).value(QStringLiteral("SELECT public_key FROM server_keys")).toByteArray(), newKey);

    outbox.journalFingerprint.clear();
    ASSERT_EQ(writeTests(location, {{.code = "К-3", .surname = "Третья"}}, station(), outbox, Approval::Pending),
              QString());
    EXPECT_EQ(rows("tests"), 3);
}

// The fingerprint a station's settings give is the one every writer of that station checks.
TEST(KeyPin, TheStationsSettingGivesTheFingerprint) {
    const JournalFolder folder;
    const QString path = folder.make();
    settings::station().setValue(settings::JournalFingerprintKey, keyFingerprint(someoneElsesKey()));
    OutboxSettings outbox;
    outbox.path = folder.path(QStringLiteral("outbox.sqlite"));
    settings::station().remove(settings::JournalFingerprintKey);
    PinnedStation station(path, outbox);
    writeWholeTest(station.writer, {.code = "К-1", .surname = "Первова"});
    station.settle();
    EXPECT_EQ(station.keyChanges.count(), 1);
    EXPECT_EQ(RawFile(path).value(QStringLiteral("SELECT count(*) FROM tests")).toInt(), 0);
}

INSTANTIATE_FOR_BOTH_ENGINES(KeyPinOn);

} // namespace

int main(int argc, char** argv) {
    return journal::testing::runInPrivateFolders(argc, argv);
}
