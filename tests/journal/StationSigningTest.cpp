// SPDX-License-Identifier: GPL-3.0-or-later
// The station's own key, its request to be approved and the numbers of its steps, on a real journal in a file and
// on the server: the key is made once and kept private, a damaged key signs nothing, the numbers go on over a
// restart, and rows somebody put in the journal before the station's own are noticed and said.

#include "journal/StationKey.h"
#include "tests/support/EngineTest.h"
#include "tests/support/JournalFiles.h"
#include "tests/support/PrivateFoldersMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace journal;
using namespace journal::testing;

namespace {

class StationSigningOn : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        location = place->make();
    }
    QVariant value(const QString& sql) { return RawFile(location).value(sql); }
    QString keyPath() const { return stationKeyPathBeside(place->outbox().path); }

    QString location;
};

TEST_P(StationSigningOn, TheKeyIsMadeOnceKeptPrivateAndTheNumbersGoOnOverARestart) {
    ASSERT_EQ(writeTests(location, {{.code = "К-1", .surname = "Первова"}}, station(), place->outbox()), QString());
    const QFileInfo key(keyPath());
    ASSERT_TRUE(key.isFile());
    EXPECT_EQ(key.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    const QByteArray kept = [&] {
        QFile file(keyPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();

    ASSERT_EQ(writeTests(location, {{.code = "К-2", .surname = "Вторая", .start = {10, 0, 0, 0}}}, station(),
                         place->outbox()),
              QString());
    QFile again(keyPath());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), kept) << "the key is made once";
    // One request, nine steps a test, numbered on from the first test's.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM stations WHERE name = 'station-7'")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT begin_sequence FROM tests WHERE start_text = '10:00:00'")).toInt(), 10);
    EXPECT_EQ(value(QStringLiteral("SELECT max(finish_sequence) FROM tests")).toInt(), 18);
    EXPECT_EQ(value(QStringLiteral("SELECT count(DISTINCT station_sequence) FROM topics")).toInt(), 14);
}

// A key file damaged on the disk: the station says so, signs nothing and leaves the file for the conductor.
TEST_P(StationSigningOn, ADamagedKeyIsSaidAndNothingIsWritten) {
    ASSERT_EQ(writeTests(location, {{.code = "К-1", .surname = "Первова"}}, station(), place->outbox()), QString());
    {
        QFile key(keyPath());
        ASSERT_TRUE(key.open(QIODevice::ReadWrite));
        ASSERT_TRUE(key.seek(40));
        key.write("damaged");
    }
    const QByteArray damaged = [&] {
        QFile file(keyPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    const QString failure = writeTests(location, {{.code = "К-2", .surname = "Вторая", .start = {10, 0, 0, 0}}},
                                       station(), place->outbox(), Approval::Pending);
    EXPECT_TRUE(failure.startsWith(QStringLiteral("файл ключа станции "))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("поврежден: станция не подписывает записи")));
    EXPECT_FALSE(failure.contains(QStringLiteral("Вторая")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM tests")).toInt(), 1);
    QFile file(keyPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged) << "the file is left as it was";
}

// Somebody who saw the test begin puts its first topic's row in first: the station's own topic is not dropped
// silently; the station says so and writes nothing more of the test.
TEST_P(StationSigningOn, RowsPutInBeforeTheStationsOwnAreNoticedAndSaid) {
    StationJournal writer(location, station(), place->outbox());
    QSignalSpy failures(&writer, &StationJournal::writeFailed);
    writer.testBegun(begun("К-1", "Первова"));
    ASSERT_TRUE(writer.flush(10000));
    const QString id = value(QStringLiteral("SELECT id FROM tests")).toString();
    ASSERT_FALSE(id.isEmpty());
    RawFile(location).exec(QStringLiteral("INSERT INTO topics (test_id, topic, answered_at, answers) VALUES (?, 1, "
                                          "'2024-03-05T09:16:00.000+03:00', ?)"),
                           {id, QByteArray(40, 'x')});
    for (int topic = 1; topic <= 7; ++topic) {
        writer.topicAnswered(answered(topic));
    }
    writer.testFinished(finished());
    ASSERT_TRUE(writer.flush(10000));
    QCoreApplication::processEvents();
    ASSERT_EQ(failures.count(), 1);
    const QString reason = failures.at(0).at(0).toString();
    EXPECT_TRUE(reason.startsWith(QStringLiteral("строки этого теста в журнале уже заняты записями, которые сделала "
                                                 "не эта станция")))
        << reason.toStdString();
    EXPECT_FALSE(reason.contains(QStringLiteral("Первова")));
    EXPECT_EQ(writer.failure(), reason);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM topics")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT complete FROM tests")).toInt(), 0);
}

INSTANTIATE_FOR_BOTH_ENGINES(StationSigningOn);

} // namespace

int main(int argc, char** argv) {
    return journal::testing::runInPrivateFolders(argc, argv);
}
