// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// For the window's tests: real journals made by the code in a temporary folder or in a database of their own on
// the test server (the key derivation at its smallest cost), filled through the station's writer, and looked at
// with plain SQL.

#include "journal/JournalKeys.h"
#include "journal/JournalLocation.h"
#include "journal/StationJournal.h"
#include "tests/journal/JournalFixtures.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

namespace windowtest {

using journal::testing::answered;
using journal::testing::fileBytes;
using journal::testing::Passphrase;

struct WrittenTest {
    std::string code;
    std::string surname;
    belbin::Date date;
    int topics = 7;
    bool finish = true;
    int durationSeconds = 998;
    questionnaire::RoleScores totals{10, 9, 8, 7, 6, 11, 12, 7};
};

inline void makeJournal(const QString& path) {
    journal::createJournal(path, journal::SecretPassphrase(Passphrase), journal::PwhashLimits::minimal());
}

inline QString dateText(const belbin::Date& date) {
    return QDate(date.year, date.month, date.day).toString(QStringLiteral("dd.MM.yyyy"));
}

inline void writeTests(const QString& path, const std::vector<WrittenTest>& tests) {
    journal::StationJournal writer(path, {QStringLiteral("station-7"), QStringLiteral("2.01")});
    for (const WrittenTest& test : tests) {
        writer.testBegun(
            {test.date, {9, 15, 2, 0}, dateText(test.date).toStdString(), "9:15:02", test.code, test.surname});
        for (int topic = 1; topic <= test.topics; ++topic) {
            writer.topicAnswered(answered(topic));
        }
        if (test.finish) {
            writer.testFinished({{9, 31, 40, 0}, "9:31:40", test.durationSeconds / 60.0, test.totals});
        }
    }
    writer.flush();
    QVERIFY(writer.failure().isEmpty());
}

// A plain connection to a journal, as another program would look at it: its file, or its database on the server.
class RawJournal {
public:
    explicit RawJournal(const QString& location) : name_(QStringLiteral("raw-") + QUuid::createUuid().toString()) {
        if (const std::optional<journal::ServerAddress> address = journal::JournalLocation(location).serverAddress()) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
            db.setHostName(address->host);
            db.setPort(address->port);
            db.setUserName(address->user);
            db.setDatabaseName(address->database);
            db.open();
            return;
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(location);
        db.open();
    }
    ~RawJournal() {
        QSqlDatabase::database(name_).close();
        QSqlDatabase::removeDatabase(name_);
    }
    RawJournal(const RawJournal&) = delete;
    RawJournal& operator=(const RawJournal&) = delete;

    // The first value of the statement's first row; nothing when it has none or fails.
    QVariant value(const QString& sql) const {
        QSqlQuery query(QSqlDatabase::database(name_));
        if (query.exec(sql) && query.next()) {
            return query.value(0);
        }
        return {};
    }

private:
    QString name_;
};

inline QVariant sqlValue(const QString& location, const QString& sql) {
    return RawJournal(location).value(sql);
}

// The server BELBIN_TEST_POSTGRES names (postgresql://user@host:port/); empty without one.
inline QString testServer() {
    return qEnvironmentVariable("BELBIN_TEST_POSTGRES");
}

// Whether this run must have the server (as CI does), so that a missing one fails the server's cases.
inline bool serverRequired() {
    return qEnvironmentVariable("BELBIN_REQUIRE_POSTGRES") == QStringLiteral("1");
}

// A database of its own on the test server, dropped with whatever is in it at the end.
class ServerDatabase {
public:
    ServerDatabase() : name_(QStringLiteral("window_") + QUuid::createUuid().toString(QUuid::Id128).left(16)) {
        RawJournal(maintenance()).value(QStringLiteral("CREATE DATABASE %1").arg(name_));
    }
    ~ServerDatabase() {
        RawJournal(maintenance()).value(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    }
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    QString location() const { return testServer() + name_; }

private:
    static QString maintenance() { return testServer() + QStringLiteral("postgres"); }

    QString name_;
};

} // namespace windowtest
