#pragma once

// For the window's tests: real journals made by the code in a temporary folder (the key derivation at its
// smallest cost), filled through the station's writer, and looked at with plain SQL.

#include "JournalFixtures.h"
#include "JournalKeys.h"
#include "StationJournal.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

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
    belbin::RoleScores totals{10, 9, 8, 7, 6, 11, 12, 7};
};

inline void makeJournal(const QString& path) {
    journal::createJournal(path, Passphrase, journal::PwhashLimits::minimal());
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

// A plain connection, as another program would look at the file.
inline QVariant sqlValue(const QString& path, const QString& sql) {
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next()) {
                value = query.value(0);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return value;
}

} // namespace windowtest
