// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Qt Test classes run over both engines: a global data row per engine, named as the GoogleTest cases are, and
// what keeps a case of the server's row from running without a test server.

#include "tests/support/JournalPlace.h"

#include <QTest>

namespace journal::testing {

// For initTestCase_data(): every case once over a journal file and once over a journal on the server.
inline void addEngineRows() {
    QTest::addColumn<Engine>("engine");
    for (const Engine engine : {Engine::Sqlite, Engine::Postgres}) {
        QTest::addRow("%s", engineName(engine)) << engine;
    }
}

// Why a case on this engine cannot run here (see missingServer()); nothing when it can.
inline const char* missingServer(Engine engine) {
    return engine == Engine::Postgres ? missingServer() : nullptr;
}

} // namespace journal::testing
