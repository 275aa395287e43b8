// SPDX-License-Identifier: GPL-3.0-or-later
// A station that dies: begins a test, answers the given number of topics through the writer, waits for
// them to be on disk, says so on standard output, and kills itself with SIGKILL, with no clean close.
//   station_writer_driver PATH TOPICS

#include "tests/support/WrittenTests.h"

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
    journal::testing::writeWholeTest(
        writer, {.code = "К-99", .surname = "Убитый", .topics = std::atoi(argv[2]), .finish = false});
    writer.flush();
    std::printf("%s\n", writer.failure().isEmpty() ? "written" : "failed");
    std::fflush(stdout);
    std::raise(SIGKILL);
    return 1;
}
