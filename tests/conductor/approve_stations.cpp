// SPDX-License-Identifier: GPL-3.0-or-later
// Approves every station that asked to write to a journal, as the conductor does, for the tests that drive the real
// programs from a shell.
//   approve_stations LOCATION PASSPHRASE

#include "journal/JournalError.h"
#include "journal/JournalReader.h"
#include "journal/StationApprovals.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: approve_stations LOCATION PASSPHRASE\n");
        return 2;
    }
    try {
        journal::StationApprovals::approvePending(*journal::JournalReader::open(
            QString::fromLocal8Bit(argv[1]), journal::SecretPassphrase(QByteArray(argv[2]))));
    } catch (const journal::JournalError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.reason()));
        return 1;
    }
    return 0;
}
