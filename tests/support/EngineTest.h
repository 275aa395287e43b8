// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// GoogleTest suites run on both engines, each case with a journal place of its own, and suites of what only a
// journal on a server does. The server's cases are skipped without a test server, or fail when the run must
// have one.

#include "tests/support/JournalPlace.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

// Readable failure messages for QString values.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace journal {

inline void PrintTo(Engine engine, std::ostream* out) {
    *out << testing::engineName(engine);
}

} // namespace journal

namespace journal::testing {

// Without a server, skips the test, or fails it when the run must have one; either way its body is not run.
inline bool haveTestServer() {
    const char* missing = missingServer();
    if (missing == nullptr) {
        return true;
    }
    GTEST_MESSAGE_(missing,
                   serverRequired() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip);
    return false;
}

class EngineTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres && !haveTestServer()) {
            return;
        }
        place.emplace(GetParam());
        ASSERT_EQ(place->problem(), QString());
    }
    std::optional<JournalPlace> place;
};

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (haveTestServer()) {
            place.emplace(Engine::Postgres);
            ASSERT_EQ(place->problem(), QString());
        }
    }
    std::optional<JournalPlace> place;
};

inline std::string engineCaseName(const ::testing::TestParamInfo<Engine>& info) {
    return engineName(info.param);
}

#define INSTANTIATE_FOR_BOTH_ENGINES(suite)                                                                            \
    INSTANTIATE_TEST_SUITE_P(Engines, suite, ::testing::Values(journal::Engine::Sqlite, journal::Engine::Postgres),    \
                             journal::testing::engineCaseName)

} // namespace journal::testing
