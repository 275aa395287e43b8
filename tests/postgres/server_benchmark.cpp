// SPDX-License-Identifier: GPL-3.0-or-later
// Twenty stations writing fifty tests each to one server at once: the whole time, and how long a topic
// takes from Continue until it is on the server (p99 of all). Then the same stations paced like subjects
// with the server stopped for ten seconds in the middle: how long the outboxes take to empty once it is
// back. Not a test: run by hand on a release build, with a server:
//   bash tests/postgres/with-postgres.sh build/release/tests/postgres/server_benchmark

#include "journal/JournalKeys.h"
#include "tests/postgres/StationFleet.h"
#include "tests/support/ServerDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

using journal::testing::StationFleet;
using journal::testing::StationReport;

constexpr int Stations = 20;
constexpr int TestsEach = 50;

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// A journal in a database of its own on the server, dropped at the end.
struct ServerJournal {
    ServerJournal() {
        journal::createJournal(database.location(), journal::SecretPassphrase("benchmark"),
                               journal::PwhashLimits::minimal());
    }
    journal::testing::ServerDatabase database;
};

int testsReported(const std::vector<StationReport>& reports) {
    int tests = 0;
    for (const StationReport& report : reports) {
        tests += static_cast<int>(report.totals.size());
    }
    return tests;
}

} // namespace

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    const QString server = qEnvironmentVariable("BELBIN_TEST_POSTGRES");
    const QString control = qEnvironmentVariable("BELBIN_TEST_POSTGRES_CONTROL");
    const QString driver = QCoreApplication::applicationDirPath() + QStringLiteral("/station_driver");
    if (server.isEmpty() || control.isEmpty()) {
        std::fprintf(stderr, "run it through tests/postgres/with-postgres.sh\n");
        return 2;
    }

    const ServerJournal fast;
    QElapsedTimer whole;
    whole.start();
    std::vector<StationReport> reports;
    {
        StationFleet fleet(driver, fast.database.location(), Stations, TestsEach, 0, true);
        reports = fleet.finish(300000);
    }
    const double seconds = static_cast<double>(whole.elapsed()) / 1000.0;
    std::vector<double> topics;
    for (const StationReport& report : reports) {
        topics.insert(topics.end(), report.topicMs.begin(), report.topicMs.end());
    }
    std::printf("%d stations x %d tests, no pause: %d tests in %.2f s (%.0f topics/s)\n", Stations, TestsEach,
                testsReported(reports), seconds, static_cast<double>(topics.size()) / seconds);
    std::printf("topic from Continue to the server: median %.2f ms, p99 %.2f ms, max %.2f ms (%zu topics)\n",
                percentile(topics, 0.5), percentile(topics, 0.99), percentile(topics, 1.0), topics.size());

    const ServerJournal outage;
    StationFleet paced(driver, outage.database.location(), Stations, TestsEach, 20);
    QThread::sleep(3);
    QProcess::execute(QStringLiteral("sh"), {control, QStringLiteral("stop")});
    QThread::sleep(10);
    qint64 waiting = 0;
    for (int number = 1; number <= Stations; ++number) {
        waiting += paced.outboxRows(number);
    }
    QProcess::execute(QStringLiteral("sh"), {control, QStringLiteral("start")});
    QElapsedTimer draining;
    draining.start();
    qint64 left = waiting;
    while (left > 0 && draining.elapsed() < 120000) {
        QThread::msleep(20);
        left = 0;
        for (int number = 1; number <= Stations; ++number) {
            left += paced.outboxRows(number);
        }
    }
    const double drained = static_cast<double>(draining.elapsed()) / 1000.0;
    const std::vector<StationReport> after = paced.finish(300000);
    std::printf("server stopped 10 s: %lld steps waited in the outboxes, all sent %.2f s after it was back%s; "
                "%d tests reported\n",
                static_cast<long long>(waiting), drained, left > 0 ? " (NOT EMPTY)" : "", testsReported(after));
    return left > 0 ? 1 : 0;
}
