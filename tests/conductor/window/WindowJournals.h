// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// For the window's tests: the shared journals on either engine, with the names these tests have always used.

#include "journal/JournalKeys.h"
#include "tests/support/EngineRows.h"
#include "tests/support/JournalPlace.h"
#include "tests/support/RawJournal.h"
#include "tests/support/WrittenTests.h"

#include <QTest>

namespace windowtest {

using journal::testing::answered;
using journal::testing::fileBytes;
using journal::testing::JournalPlace;
using journal::testing::NewPassphrase;
using journal::testing::Passphrase;
using journal::testing::RawJournal;
using journal::testing::serverRequired;
using journal::testing::testServer;
using journal::testing::WrittenTest;

inline void makeJournal(const QString& path) {
    journal::createJournal(path, journal::SecretPassphrase(Passphrase), journal::PwhashLimits::minimal());
}

// Fails the case when the station's writer could not write them.
inline void writeTests(const QString& path, const std::vector<WrittenTest>& tests) {
    QCOMPARE(journal::testing::writeTests(path, tests), QString());
}

inline QVariant sqlValue(const QString& location, const QString& sql) {
    return RawJournal(location).value(sql);
}

} // namespace windowtest
