// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main of a test program whose settings and default outbox stay in folders of its own for the run, never
// in the user's.

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace journal::testing {

inline int runInPrivateFolders(int argc, char** argv) {
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace journal::testing
