// SPDX-License-Identifier: GPL-3.0-or-later
// How long a topic takes to reach the disk through the station's writer (handed over, then waited for),
// and how long the hand-over alone keeps the calling thread. Not a test: run by hand on a release build.
//   topic_write_benchmark [FOLDER]   (the journal is made in FOLDER, by default a new temporary folder)

#include "journal/JournalKeys.h"
#include "journal/StationJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

void report(const char* what, const std::vector<double>& ms) {
    std::printf("%-34s median %.3f ms, p99 %.3f ms, max %.3f ms (%zu writes)\n", what, percentile(ms, 0.5),
                percentile(ms, 0.99), percentile(ms, 1.0), ms.size());
}

double since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    QTemporaryDir scratch(argc > 1 ? QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("bench-XXXXXX"))
                                   : QDir::tempPath() + QStringLiteral("/bench-XXXXXX"));
    const QString path = scratch.filePath(QStringLiteral("journal.sqlite"));
    journal::createJournal(path, journal::SecretPassphrase("benchmark"), journal::PwhashLimits::minimal());
    journal::StationJournal writer(path, journal::StationInfo::thisStation());

    constexpr int Writes = 1000;
    std::vector<double> durable;
    std::vector<double> handOver;
    belbin::TopicAnswered topic;
    topic.points = {3, 0, 2, 0, 0, 5, 0, 0};
    for (int test = 0; static_cast<int>(durable.size()) < Writes; ++test) {
        writer.testBegun({{2024, 3, 5}, {9, 0, 0, 0}, "05.03.2024", "9:00:00", "B-" + std::to_string(test), "Тест"});
        writer.flush();
        for (int t = 1; t <= 7 && static_cast<int>(durable.size()) < Writes; ++t) {
            topic.topic = t;
            const Clock::time_point start = Clock::now();
            writer.topicAnswered(topic);
            handOver.push_back(since(start));
            writer.flush();
            durable.push_back(since(start));
        }
        writer.testFinished({{9, 20, 0, 0}, "9:20:00", 20.0, {}});
        writer.flush();
    }
    std::printf("journal in %s\n", qPrintable(QDir::toNativeSeparators(scratch.path())));
    report("topic on disk (call + wait):", durable);
    report("hand-over on the calling thread:", handOver);
    if (!writer.failure().isEmpty()) {
        std::printf("write failed: %s\n", qPrintable(writer.failure()));
        return 1;
    }
    return 0;
}
