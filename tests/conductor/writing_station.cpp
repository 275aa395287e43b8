// SPDX-License-Identifier: GPL-3.0-or-later
// A station at work: writes whole tests through the station's writer, one after another, and says "finished N"
// on standard output once the Nth is stored; stops when the file STOP appears (or after a bounded number).
//   writing_station LOCATION OUTBOX STOP

#include "tests/support/WrittenTests.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    if (argc != 4) {
        return 2;
    }
    journal::OutboxSettings outbox;
    outbox.path = QString::fromLocal8Bit(argv[2]);
    const QString stop = QString::fromLocal8Bit(argv[3]);
    journal::StationJournal writer(QString::fromLocal8Bit(argv[1]), journal::testing::station(), outbox);
    constexpr int MostTests = 5000;
    for (int test = 1; test <= MostTests && !QFileInfo::exists(stop); ++test) {
        journal::testing::writeWholeTest(writer, {.code = "S-" + std::to_string(test), .surname = "Пишущая"});
        if (!writer.flush() || !writer.failure().isEmpty()) {
            std::printf("failed\n");
            return 1;
        }
        std::printf("finished %d\n", test);
        std::fflush(stdout);
    }
    return 0;
}
