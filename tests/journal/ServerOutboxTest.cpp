// SPDX-License-Identifier: GPL-3.0-or-later
// A station writing to a real PostgreSQL server through a network the tests take away and give back: what
// it cannot send waits in its outbox, sealed, and reaches the server in order and once, while the station
// runs, when it closes or at its next start; a connection cut in the middle of a step leaves no half of it.

#include "journal/JournalReader.h"
#include "tests/journal/TcpRelay.h"
#include "tests/support/JournalFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include <signal.h>

using namespace journal;
using namespace journal::testing;

namespace {

ServerAddress testServerAddress() {
    return *JournalLocation(testServer() + QStringLiteral("postgres")).serverAddress();
}

// Each test begins a minute after the one before, so that the journal lists them in the order written.
void writeNextTest(StationJournal& writer, const std::string& code, const std::string& surname) {
    static int minute = 0;
    writeWholeTest(writer,
                   {.code = code, .surname = surname, .start = {10, static_cast<std::uint16_t>(++minute % 60), 0, 0}});
}

// The threads of this process now.
qsizetype runningThreads() {
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// How long the station's driver waits at most for a server to take a connection.
constexpr int ConnectionLimitMs = 3000;

// A station whose way to the server goes through a relay the test controls.
class OutboxTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (!place) {
            return;
        }
        place->make();
        const ServerAddress server = testServerAddress();
        relay.emplace(server.host, static_cast<quint16>(server.port));
        throughRelay = QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
                           .arg(server.user)
                           .arg(relay->port())
                           .arg(JournalLocation(place->location()).serverAddress()->database);
    }

    // Short pauses between attempts, so that the tests need not wait long for the background to send.
    OutboxSettings quickRetries() const { return place->outbox(); }
    // No attempt in the background within a test: only the close or the next start can send.
    OutboxSettings noRetries() const {
        OutboxSettings settings = place->outbox();
        settings.firstRetry = std::chrono::minutes(10);
        settings.longestRetry = std::chrono::minutes(10);
        return settings;
    }

    qint64 count(const QString& sql) { return RawFile(place->location()).value(sql).toLongLong(); }
    qint64 outboxRows() {
        return RawFile(place->outbox().path).value(QStringLiteral("SELECT count(*) FROM outbox")).toLongLong();
    }
    std::vector<StoredTest> journalTests() {
        approveStations(place->location());
        return JournalReader::open(place->location(), journal::SecretPassphrase(Passphrase))->tests({}, true);
    }

    std::optional<TcpRelay> relay;
    QString throughRelay;
};

TEST_F(OutboxTest, TestsWrittenWhileTheServerIsAwayWaitSealedAndArriveInOrderOnceItAnswers) {
    StationJournal writer(throughRelay, station(), quickRetries());
    QSignalSpy queued(&writer, &StationJournal::resultQueued);
    QSignalSpy failures(&writer, &StationJournal::writeFailed);
    writeNextTest(writer, "К-1", "Первова");
    ASSERT_TRUE(writer.waitUntilDelivered(10000));
    EXPECT_FALSE(writer.isTestQueued());

    QCoreApplication::processEvents();
    EXPECT_EQ(queued.count(), 0);

    relay->close();
    writeNextTest(writer, "SECRET-CODE-2", "Zybrowsky");
    ASSERT_TRUE(writer.flush(20000));
    EXPECT_TRUE(writer.isTestQueued());
    QCoreApplication::processEvents();
    EXPECT_EQ(queued.count(), 1);
    writeNextTest(writer, "К-3", "Третьякова");
    ASSERT_TRUE(writer.flush(20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(queued.count(), 2);
    writeWholeTest(writer,
                   {.code = "К-4", .surname = "Четвертакова", .topics = 3, .finish = false, .start = {11, 0, 0, 0}});
    ASSERT_TRUE(writer.flush(20000));
    EXPECT_EQ(failures.count(), 0);
    EXPECT_TRUE(writer.isTestQueued());
    EXPECT_EQ(writer.queuedSteps(), 9 + 9 + 4);
    EXPECT_EQ(outboxRows(), 9 + 9 + 4);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tests")), 1);
    // The outbox keeps the values as sealed as the journal does.
    QFile outbox(place->outbox().path);
    ASSERT_TRUE(outbox.open(QIODevice::ReadOnly));
    QByteArray bytes = outbox.readAll();
    QFile wal(place->outbox().path + QStringLiteral("-wal"));
    if (wal.open(QIODevice::ReadOnly)) {
        bytes += wal.readAll();
    }
    EXPECT_FALSE(bytes.contains("SECRET-CODE-2"));
    EXPECT_FALSE(bytes.contains("Zybrowsky"));

    relay->open();
    ASSERT_TRUE(writer.waitUntilDelivered(20000));
    EXPECT_FALSE(writer.isTestQueued());
    EXPECT_EQ(writer.queuedSteps(), 0);
    EXPECT_EQ(outboxRows(), 0);
    const std::vector<StoredTest> tests = journalTests();
    ASSERT_EQ(tests.size(), 4u);
    const std::vector<QString> codes = {"К-1", "SECRET-CODE-2", "К-3", "К-4"};
    const std::vector<std::size_t> topics = {7, 7, 7, 3};
    for (std::size_t i = 0; i < tests.size(); ++i) {
        EXPECT_EQ(tests[i].code, codes[i]);
        EXPECT_EQ(tests[i].topics.size(), topics[i]) << i;
        EXPECT_EQ(tests[i].complete, i < 3) << i;
    }
    EXPECT_EQ(tests[1].surname, QStringLiteral("Zybrowsky"));
    EXPECT_EQ(tests[1].totals, finished().totals);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM topics")), 7 + 7 + 7 + 3);

    // With the server back, steps go straight to it again.
    writeNextTest(writer, "К-5", "Пятова");
    ASSERT_TRUE(writer.flush(10000));
    EXPECT_EQ(writer.queuedSteps(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tests WHERE complete = 1")), 4);
}

TEST_F(OutboxTest, WhatIsLeftIsSentOnceMoreAtCloseAndElseAtTheNextStart) {
    // The station reached its server once and knows its key.
    ASSERT_EQ(writeTests(throughRelay, {{.code = "К-1", .surname = "Первова"}}, station(), noRetries()), QString());
    relay->close();
    {
        StationJournal writer(throughRelay, station(), noRetries());
        writeNextTest(writer, "К-2", "Вторая");
        ASSERT_TRUE(writer.flush(20000));
        ASSERT_EQ(writer.queuedSteps(), 9);
        relay->open();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tests WHERE complete = 1")), 2);
    EXPECT_EQ(outboxRows(), 0);

    relay->close();
    QElapsedTimer closing;
    {
        StationJournal writer(throughRelay, station(), noRetries());
        writeNextTest(writer, "К-3", "Третья");
        ASSERT_TRUE(writer.flush(20000));
        closing.start();
    }
    // Closing waits a bounded time, however the server fails to answer.
    EXPECT_LT(closing.elapsed(), noRetries().closeWait.count() + 1000);
    EXPECT_EQ(outboxRows(), 9);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tests")), 2);

    relay->open();
    StationJournal next(throughRelay, station(), noRetries());
    ASSERT_TRUE(next.waitUntilDelivered(20000));
    EXPECT_EQ(outboxRows(), 0);
    const std::vector<StoredTest> tests = journalTests();
    ASSERT_EQ(tests.size(), 3u);
    EXPECT_EQ(tests[2].surname, QStringLiteral("Третья"));
    EXPECT_EQ(tests[2].topics.size(), 7u);
    EXPECT_TRUE(tests[2].complete);
}

// Someone puts a key of their own into the journal while the station cannot reach it. At the reconnection the
// station sends nothing, keeps the key it remembers, and seals the next test taken while the server is away to
// that key; once the real key is back, every test kept arrives, readable with the conductor's passphrase.
TEST_F(OutboxTest, AKeyPlantedWhileTheServerIsAwayGetsNothingAtTheReconnectionAndTheOutboxKeepsTheRealKey) {
    ASSERT_EQ(writeTests(throughRelay, {{.code = "К-1", .surname = "Первова"}}, station(), noRetries()), QString());
    const QString keySql = QStringLiteral("SELECT public_key FROM journal_keys");
    const QByteArray realKey = RawFile(place->location()).value(keySql).toByteArray();
    const QByteArray planted =
        (*makeKeys(journal::SecretPassphrase("someone else's passphrase"), PwhashLimits::minimal())).publicKey;
    const auto putKey = [&](const QByteArray& key) {
        RawFile(place->location()).exec(QStringLiteral("UPDATE journal_keys SET public_key = ?"), {key});
    };
    relay->close();
    {
        StationJournal writer(throughRelay, station(), noRetries());
        writeNextTest(writer, "К-2", "Вторая");
        ASSERT_TRUE(writer.flush(20000));
        ASSERT_EQ(writer.queuedSteps(), 9);
        putKey(planted);
        // The close tries the server once more.
        relay->open();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tests")), 1);
    EXPECT_EQ(outboxRows(), 9);
    const QString rememberedSql = QStringLiteral("SELECT public_key FROM server_keys");
    EXPECT_EQ(RawFile(place->outbox().path).value(rememberedSql).toByteArray(), realKey);

    relay->close();
    ASSERT_EQ(writeTests(throughRelay, {{.code = "К-3", .surname = "Третья", .start = {12, 0, 0, 0}}}, station(),
                         noRetries()),
              QString());
    EXPECT_EQ(outboxRows(), 18);

    putKey(realKey);
    relay->open();
    StationJournal next(throughRelay, station(), noRetries());
    ASSERT_TRUE(next.waitUntilDelivered(20000));
    const std::vector<StoredTest> tests = journalTests();
    ASSERT_EQ(tests.size(), 3u);
    EXPECT_EQ(tests[1].surname, QStringLiteral("Вторая"));
    EXPECT_EQ(tests[2].surname, QStringLiteral("Третья"));
    EXPECT_TRUE(tests[1].complete && tests[2].complete);
}

// Once the server has the steps, neither the outbox nor its log holds their sealed values, while the station runs.
TEST_F(OutboxTest, TheStepsTheServerTookLeaveNoTraceInTheOutboxOrItsLog) {
    StationJournal writer(throughRelay, station(), quickRetries());
    writeNextTest(writer, "К-1", "Первова");
    ASSERT_TRUE(writer.waitUntilDelivered(10000));
    relay->close();
    writeNextTest(writer, "К-2", "Вторая");
    ASSERT_TRUE(writer.flush(20000));
    ASSERT_EQ(writer.queuedSteps(), 9);
    relay->open();
    ASSERT_TRUE(writer.waitUntilDelivered(20000));

    const QByteArray sealedCode = RawFile(place->location())
                                      .value(QStringLiteral("SELECT code FROM tests ORDER BY started_at DESC"))
                                      .toByteArray();
    ASSERT_GE(sealedCode.size(), 32);
    EXPECT_EQ(QFileInfo(place->outbox().path + QStringLiteral("-wal")).size(), 0);
    EXPECT_FALSE(fileBytes(place->outbox().path).contains(sealedCode));
}

// A server that takes connections and never answers, as one whose processes are stopped: every attempt to
// reach it lasts as long as the driver lets it.
TEST_F(OutboxTest, ClosingWhileTheServerIsSilentKeepsTheTestInTheOutboxAndLeavesNoThreadBehind) {
    // The station reached its server once and knows its key.
    ASSERT_EQ(writeTests(throughRelay, {{.code = "К-1", .surname = "Первова"}}, station(), noRetries()), QString());
    relay->close();
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, relay->port()));
    OutboxSettings settings = noRetries();
    settings.closeWait = std::chrono::milliseconds(500);
    const qsizetype threadsBefore = runningThreads();
    QElapsedTimer closing;
    {
        StationJournal writer(throughRelay, station(), settings);
        writeNextTest(writer, "К-2", "Вторая");
        ASSERT_TRUE(writer.flush(20000));
        closing.start();
    }
    // The last attempt was under way when the bound came: it ends within the time a connection may take.
    EXPECT_LT(closing.elapsed(), settings.closeWait.count() + ConnectionLimitMs + 1000);
    EXPECT_EQ(runningThreads(), threadsBefore);
    EXPECT_EQ(outboxRows(), 9);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tests")), 1);
}

TEST_F(OutboxTest, AStationThatNeverReachedItsServerKeepsNothingAndSaysWhy) {
    relay->close();
    StationJournal writer(throughRelay, station(), quickRetries());
    QSignalSpy failures(&writer, &StationJournal::writeFailed);
    writeNextTest(writer, "К-1", "Первова");
    ASSERT_TRUE(writer.flush(20000));
    QCoreApplication::processEvents();
    ASSERT_EQ(failures.count(), 1);
    EXPECT_TRUE(failures.at(0).at(0).toString().contains(QStringLiteral("ни разу")))
        << failures.at(0).at(0).toString().toStdString();
    EXPECT_FALSE(writer.isTestQueued());
    EXPECT_EQ(writer.queuedSteps(), 0);
}

TEST_F(OutboxTest, AConnectionCutInTheMiddleOfATopicLeavesNoHalfAndTheTopicArrivesOnce) {
    StationJournal writer(place->location(), station(), quickRetries());
    writer.testBegun(begun("К-1", "Первова"));
    writer.topicAnswered(answered(1));
    ASSERT_TRUE(writer.waitUntilDelivered(10000));

    // Another program holds the topics, so the station's next topic waits inside its transaction.
    RawFile holder(place->location());
    holder.exec(QStringLiteral("BEGIN"));
    holder.exec(QStringLiteral("LOCK TABLE topics IN EXCLUSIVE MODE"));
    writer.topicAnswered(answered(2));
    RawFile watcher(place->location());
    qint64 waiting = 0;
    for (int i = 0; i < 200 && waiting == 0; ++i) {
        QThread::msleep(25);
        waiting = watcher
                      .value(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                                            "AND wait_event_type = 'Lock' AND pid <> pg_backend_pid()"))
                      .toLongLong();
    }
    ASSERT_NE(waiting, 0) << "the station never waited inside its transaction";
    EXPECT_TRUE(watcher.value(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(waiting)).toBool());
    holder.exec(QStringLiteral("COMMIT"));

    for (int topic = 3; topic <= 7; ++topic) {
        writer.topicAnswered(answered(topic));
    }
    writer.testFinished(finished());
    ASSERT_TRUE(writer.waitUntilDelivered(20000));
    const std::vector<StoredTest> tests = journalTests();
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_TRUE(tests[0].complete);
    ASSERT_EQ(tests[0].topics.size(), 7u);
    for (int topic = 1; topic <= 7; ++topic) {
        EXPECT_EQ(tests[0].topics[static_cast<std::size_t>(topic - 1)].points, answered(topic).points);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM topics")), 7);
}

// Another program holds a table locked far longer than a station may wait (say 40 s): the station gives the
// statement up within its time limits, keeps the step and every later one, and closes without losing any.
TEST_F(OutboxTest, AStepThatWaitsForALockGoesToTheOutboxWithEveryLaterOneAndNoneIsLostAtClose) {
    RawFile holder(place->location());
    {
        StationJournal writer(place->location(), station(), noRetries());
        writer.testBegun(begun("К-1", "Первова"));
        writer.topicAnswered(answered(1));
        ASSERT_TRUE(writer.waitUntilDelivered(10000));

        holder.exec(QStringLiteral("BEGIN"));
        holder.exec(QStringLiteral("LOCK TABLE topics IN EXCLUSIVE MODE"));
        for (int topic = 2; topic <= 7; ++topic) {
            writer.topicAnswered(answered(topic));
        }
        writer.testFinished(finished());
        ASSERT_TRUE(writer.flush(20000)) << "a step still waits for the lock";
        EXPECT_TRUE(writer.isTestQueued());
        EXPECT_EQ(writer.queuedSteps(), 7);
    }
    holder.exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(outboxRows(), 7);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM topics")), 1);

    StationJournal next(place->location(), station(), noRetries());
    ASSERT_TRUE(next.waitUntilDelivered(20000));
    const std::vector<StoredTest> tests = journalTests();
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_TRUE(tests[0].complete);
    EXPECT_EQ(tests[0].topics.size(), 7u);
    EXPECT_EQ(outboxRows(), 0);
}

// The server's process that serves the station stops (as under a debugger or a frozen machine): the
// connection stays up but nothing answers. The station gives the step up after its own time limit and
// keeps it and the rest in its outbox.
TEST_F(OutboxTest, AServerProcessThatStoppedAnsweringIsGivenUpAndTheStepsWaitInTheOutbox) {
    {
        StationJournal writer(place->location(), station(), noRetries());
        writer.testBegun(begun("К-1", "Первова"));
        writer.topicAnswered(answered(1));
        ASSERT_TRUE(writer.waitUntilDelivered(10000));
        RawFile watcher(place->location());
        const qint64 backend =
            watcher
                .value(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND pid "
                                      "<> pg_backend_pid() AND backend_type = 'client backend'"))
                .toLongLong();
        ASSERT_NE(backend, 0);
        if (::kill(static_cast<pid_t>(backend), SIGSTOP) != 0) {
            GTEST_SKIP() << "stopping the server's process needs the right to signal it";
        }
        for (int topic = 2; topic <= 7; ++topic) {
            writer.topicAnswered(answered(topic));
        }
        writer.testFinished(finished());
        const bool handled = writer.flush(20000);
        ::kill(static_cast<pid_t>(backend), SIGCONT);
        ASSERT_TRUE(handled) << "a step still waits for the stopped server";
        EXPECT_EQ(writer.queuedSteps(), 7);
        EXPECT_TRUE(writer.isTestQueued());
    }
    StationJournal next(place->location(), station(), noRetries());
    ASSERT_TRUE(next.waitUntilDelivered(20000));
    const std::vector<StoredTest> tests = journalTests();
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_TRUE(tests[0].complete);
    EXPECT_EQ(tests[0].topics.size(), 7u);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
