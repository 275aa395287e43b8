// SPDX-License-Identifier: GPL-3.0-or-later
// A station writing while the conductor's window is open: holds the journal's write lock for a while (as a
// long write would), says "locked" once it has it, then writes complete tests through the station's writer.
// With HOLD_MS 0 it takes no lock and only writes, to a file or to a server's journal alike.
//   station_loop_driver LOCATION TESTS HOLD_MS

#include "tests/conductor/window/WindowJournals.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

bool holdWriteLock(const QString& path, int milliseconds) {
    bool held = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            held = query.exec(QStringLiteral("BEGIN IMMEDIATE"));
            if (held) {
                std::printf("locked\n");
                std::fflush(stdout);
                QThread::msleep(static_cast<unsigned long>(milliseconds));
                held = query.exec(QStringLiteral("COMMIT"));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("lock"));
    return held;
}

} // namespace

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    if (argc != 4) {
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int hold = std::atoi(argv[3]);
    if (hold > 0 && !holdWriteLock(path, hold)) {
        return 1;
    }
    journal::StationJournal writer(path, {QStringLiteral("station-9"), QStringLiteral("2.01")});
    for (int number = 1; number <= std::atoi(argv[2]); ++number) {
        journal::testing::writeWholeTest(writer, {.code = QStringLiteral("С-%1").arg(number).toStdString(),
                                                  .surname = "Станционный",
                                                  .date = {2024, 5, 1},
                                                  .durationSeconds = 15 * 60,
                                                  .totals = {10, 10, 10, 10, 10, 10, 5, 5},
                                                  .start = {10, 0, 0, 0},
                                                  .end = {10, 15, 0, 0}});
        writer.flush();
    }
    return writer.failure().isEmpty() ? 0 : 1;
}
