// SPDX-License-Identifier: GPL-3.0-or-later
// The paths each engine's dialect drives, on a real file and a real server: an upgrade under the dialect's lock,
// a change of the conductor's folded out of the file's log, and the watcher's queries seeing it.

#include "journal/JournalDatabase.h"
#include "journal/JournalMaintenance.h"
#include "journal/JournalWatcher.h"
#include "tests/journal/JournalFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace journal;
using namespace journal::testing;

namespace {

class DialectOn : public EngineTest {};

TEST_P(DialectOn, AnUpgradeAChangeFoldedOutOfTheLogAndTheWatcherWork) {
    const QString location = place->location();
    makeOlderJournal(location, 2);
    const QByteArray sealedSurname = RawFile(location).value(QStringLiteral("SELECT surname FROM tests")).toByteArray();
    ASSERT_FALSE(sealedSurname.isEmpty());
    EXPECT_EQ(JournalConnection::openExisting(location)->version(), SchemaVersion);
    // Open the whole time, as a conductor's window is: the log is not removed by the last connection closing.
    JournalWatcher watcher(location);
    QSignalSpy changed(&watcher, &JournalWatcher::changed);
    EXPECT_EQ(removeSurnames(location, {QStringLiteral("old-test")}), 1);
    for (const QString& file : JournalLocation(location).files()) {
        EXPECT_EQ(QFileInfo(file + QStringLiteral("-wal")).size(), 0) << file.toStdString();
    }
    EXPECT_FALSE(place->stored().contains(sealedSurname));
    EXPECT_TRUE(changed.wait(15000));
}

INSTANTIATE_FOR_BOTH_ENGINES(DialectOn);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
