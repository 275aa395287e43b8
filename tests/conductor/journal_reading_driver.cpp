// SPDX-License-Identifier: GPL-3.0-or-later
// A conductor's reader held open, as the window holds it: opens the journal at PATH, prints how many tests it
// reads, and reads again after each line on standard input, until the input ends.
//   journal_reading_driver PATH

#include "journal/JournalError.h"
#include "journal/JournalReader.h"
#include "tests/support/JournalFixtures.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    if (argc != 2) {
        return 2;
    }
    try {
        const auto reader = journal::JournalReader::open(QString::fromLocal8Bit(argv[1]),
                                                         journal::SecretPassphrase(journal::testing::Passphrase));
        std::string line;
        do {
            std::printf("%zu\n", reader->tests().size());
            std::fflush(stdout);
        } while (std::getline(std::cin, line));
    } catch (const journal::JournalError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
