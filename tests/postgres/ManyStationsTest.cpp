// SPDX-License-Identifier: GPL-3.0-or-later
// Twenty stations at once on one server, each a process running the real test stages with the real
// journal: every test arrives whole and once, with what the station scored, while the conductor reads, and
// also when the server is stopped for ten seconds in the middle of it all.

#include "journal/JournalReader.h"
#include "journal/ServerRoles.h"
#include "journal/StationApprovals.h"
#include "tests/postgres/StationFleet.h"
#include "tests/support/JournalFiles.h"
#include "tests/support/RoleLogins.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <set>
#include <thread>

using namespace journal;
using namespace journal::testing;

namespace {

constexpr int Stations = 20;
constexpr int TestsEach = 50;

// The stations and the conductor connect as the journal's roles, as in a class.
class ManyStations : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (place) {
            logins.emplace(place->location());
            const ServerRoles roles{logins->role("_station"), logins->role("_conductor"), logins->role("_web")};
            createServerJournal(place->location(), journal::SecretPassphrase(Passphrase), roles, RoleSetup::Create,
                                PwhashLimits::minimal());
            station = logins->as(roles.station);
            conductor = logins->as(roles.conductor);
        }
    }
    void TearDown() override {
        place.reset();
        logins.reset();
    }

    qint64 count(const QString& sql) { return RawFile(place->location()).value(sql).toLongLong(); }

    // Exactly the tests the stations ran, each complete with its seven topics once and the totals its
    // station scored, and every outbox empty.
    void expectEveryTestOnce(const StationFleet& fleet, const std::vector<StationReport>& reports) {
        QHash<QString, std::array<int, 8>> scored;
        for (std::size_t i = 0; i < reports.size(); ++i) {
            const StationReport& report = reports[i];
            EXPECT_EQ(report.exitCode, 0) << "station " << i + 1 << ": " << report.errors.toStdString();
            EXPECT_EQ(report.totals.size(), TestsEach) << "station " << i + 1;
            EXPECT_EQ(report.outboxLeft, 0) << "station " << i + 1;
            EXPECT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
            scored.insert(report.totals);
        }
        ASSERT_EQ(scored.size(), Stations * TestsEach);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tests")), Stations * TestsEach);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tests WHERE complete = 1")), Stations * TestsEach);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM topics")), Stations * TestsEach * 7);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM (SELECT test_id FROM topics GROUP BY test_id "
                                       "HAVING count(*) = 7 AND count(DISTINCT topic) = 7) AS whole")),
                  Stations * TestsEach);

        approveStations(conductor);
        const std::vector<StoredTest> tests =
            JournalReader::open(conductor, journal::SecretPassphrase(Passphrase))->tests({}, true);
        ASSERT_EQ(tests.size(), static_cast<std::size_t>(Stations * TestsEach));
        std::set<QString> codes;
        for (const StoredTest& test : tests) {
            EXPECT_TRUE(codes.insert(test.code).second) << "twice: " << test.code.toStdString();
            const auto station = scored.constFind(test.code);
            ASSERT_NE(station, scored.constEnd()) << "no station ran " << test.code.toStdString();
            ASSERT_TRUE(test.totals.has_value()) << test.code.toStdString();
            EXPECT_EQ(*test.totals, *station) << test.code.toStdString();
            EXPECT_TRUE(test.station == test.code.section(QLatin1Char('-'), 0, 0)) << test.code.toStdString();
            questionnaire::RoleScores fromTopics{};
            ASSERT_EQ(test.topics.size(), 7u) << test.code.toStdString();
            for (const StoredTopic& topic : test.topics) {
                belbin::scoreTopic(fromTopics, topic.topic, topic.points);
            }
            EXPECT_EQ(fromTopics, *station) << "the topics of " << test.code.toStdString() << " are not its own";
        }
        for (int number = 1; number <= fleet.size(); ++number) {
            EXPECT_EQ(fleet.outboxRows(number), 0) << "outbox of station " << number;
        }
    }

    std::optional<RoleLogins> logins;
    QString station;   // the journal as the stations' role
    QString conductor; // as the conductor's
};

TEST_F(ManyStations, TwentyStationsWriteAThousandTestsAtOnceWhileTheConductorReads) {
    std::atomic<bool> running{true};
    std::atomic<int> reads{0};
    std::atomic<int> inconsistent{0};
    const QString location = conductor;
    // The conductor approves the stations as they ask and lists the journal again and again meanwhile: a complete
    // test always has its seven topics, and only a station that asked a moment ago may still wait for approval.
    std::thread conductor([&] {
        while (running) {
            const std::unique_ptr<JournalReader> reader =
                JournalReader::open(location, journal::SecretPassphrase(Passphrase));
            StationApprovals::approvePending(*reader);
            for (const StoredTest& test : reader->tests({}, true)) {
                if (!test.verified() && !test.problem.startsWith(QStringLiteral("станция еще не подтверждена"))) {
                    ++inconsistent;
                } else if (test.verified() && ((test.complete && test.topics.size() != 7) || test.topics.size() > 7)) {
                    ++inconsistent;
                }
            }
            ++reads;
        }
    });
    StationFleet fleet(QStringLiteral(STATION_DRIVER), station, Stations, TestsEach, 0);
    const std::vector<StationReport> reports = fleet.finish(120000);
    running = false;
    conductor.join();
    EXPECT_GT(reads, 1);
    EXPECT_EQ(inconsistent, 0);
    expectEveryTestOnce(fleet, reports);
}

TEST_F(ManyStations, AServerStoppedForTenSecondsInTheMiddleLosesAndRepeatsNothing) {
    const QString control = qEnvironmentVariable("BELBIN_TEST_POSTGRES_CONTROL");
    if (control.isEmpty()) {
        if (serverRequired()) {
            FAIL() << "BELBIN_TEST_POSTGRES_CONTROL is not set";
        }
        GTEST_SKIP() << "the test server cannot be stopped: BELBIN_TEST_POSTGRES_CONTROL is not set";
    }
    // Paced like subjects, so that the stations are still testing when the server stops and when it is back.
    StationFleet fleet(QStringLiteral(STATION_DRIVER), station, Stations, TestsEach, 45);
    QElapsedTimer waited;
    waited.start();
    while (count(QStringLiteral("SELECT count(*) FROM tests WHERE complete = 1")) < Stations * TestsEach / 4) {
        ASSERT_LT(waited.elapsed(), 60000) << "the stations never got going";
        QThread::msleep(50);
    }
    ASSERT_EQ(QProcess::execute(QStringLiteral("sh"), {control, QStringLiteral("stop")}), 0);
    QThread::sleep(10);
    ASSERT_EQ(QProcess::execute(QStringLiteral("sh"), {control, QStringLiteral("start")}), 0);
    const std::vector<StationReport> reports = fleet.finish(120000);
    qint64 queuedMost = 0;
    for (const StationReport& report : reports) {
        queuedMost = std::max(queuedMost, report.queuedMost);
    }
    EXPECT_GT(queuedMost, 0) << "no station noticed the server was away";
    expectEveryTestOnce(fleet, reports);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
