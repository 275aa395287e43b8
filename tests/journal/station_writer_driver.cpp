// SPDX-License-Identifier: GPL-3.0-or-later
// A station that dies: begins a test, answers the given number of topics through the writer, waits for
// them to be on disk, says so on standard output, and kills itself with SIGKILL, with no clean close.
//   station_writer_driver PATH TOPICS

#include "tests/journal/JournalFiles.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    if (argc != 3) {
        return 2;
    }
    journal::StationJournal writer(QString::fromLocal8Bit(argv[1]), journal::testing::station());
    writer.testBegun(journal::testing::begun("К-99", "Убитый"));
    for (int topic = 1; topic <= std::atoi(argv[2]); ++topic) {
        writer.topicAnswered(journal::testing::answered(topic));
    }
    writer.flush();
    std::printf("%s\n", writer.failure().isEmpty() ? "written" : "failed");
    std::fflush(stdout);
    std::raise(SIGKILL);
    return 1;
}
