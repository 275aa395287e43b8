#pragma once

// Real journal files in a temporary folder for the tests of the journal and of VELTJournal: made with
// the real code (the key derivation at its smallest cost, so that many journals are cheap), filled
// through the station's writer, and looked at with plain SQL.

#include "JournalKeys.h"
#include "StationJournal.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// Readable failure messages for QString values.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace journal::testing {

inline const QByteArray Passphrase = "correct horse battery staple";

inline belbin::TestBegun begun(const std::string& code, const std::string& surname, belbin::Date date = {2024, 3, 5},
                               belbin::TimeOfDay start = {9, 15, 2, 0}) {
    return {date, start, "05.03.2024", "9:15:02", code, surname};
}

// Topic t: ten points on statement t (so each topic differs), statement 8 struck in odd topics.
inline belbin::TopicAnswered answered(int topic) {
    belbin::TopicAnswered answer;
    answer.topic = topic;
    answer.points[static_cast<std::size_t>(topic - 1)] = 7;
    answer.points[7] = 3;
    answer.struck[7] = topic % 2 == 1;
    return answer;
}

inline belbin::TestFinished finished(belbin::RoleScores totals = {10, 9, 8, 7, 6, 11, 12, 7}) {
    return {{9, 31, 40, 0}, "9:31:40", 16.0 + 38.0 / 60.0, totals};
}

inline QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A plain connection for looking at or changing a file the way another program would.
class RawFile {
public:
    explicit RawFile(const QString& path) : name_(QStringLiteral("raw-") + path) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
    }
    ~RawFile() {
        QSqlDatabase::database(name_).close();
        QSqlDatabase::removeDatabase(name_);
    }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    void exec(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery query(QSqlDatabase::database(name_));
        ASSERT_TRUE(query.prepare(sql)) << sql.toStdString();
        for (const QVariant& value : values)
            query.addBindValue(value);
        ASSERT_TRUE(query.exec()) << sql.toStdString();
    }
    QVariant value(const QString& sql) {
        QSqlQuery query(QSqlDatabase::database(name_));
        if (!query.exec(sql) || !query.next())
            return {};
        return query.value(0);
    }

private:
    QString name_;
};

class JournalFolder {
public:
    JournalFolder() { EXPECT_TRUE(dir_.isValid()); }
    QString path(const QString& name = QStringLiteral("journal.sqlite")) const { return dir_.filePath(name); }
    QString make(const QString& name = QStringLiteral("journal.sqlite")) const {
        createJournal(path(name), Passphrase, PwhashLimits::minimal());
        return path(name);
    }

private:
    QTemporaryDir dir_;
};

inline StationInfo station() {
    return {QStringLiteral("station-7"), QStringLiteral("2.01")};
}

// Writes through a writer of its own and waits for the disk; returns the first failure, if any.
inline QString writeTest(const QString& path, const belbin::TestBegun& test, int topics, bool finish) {
    StationJournal writer(path, station());
    writer.testBegun(test);
    for (int topic = 1; topic <= topics; ++topic)
        writer.topicAnswered(answered(topic));
    if (finish)
        writer.testFinished(finished());
    writer.flush();
    return writer.failure();
}

} // namespace journal::testing
