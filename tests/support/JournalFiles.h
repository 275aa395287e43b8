// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Real journals for the GoogleTest cases of the journal and of VELTJournal, in a file in a temporary folder or in
// a database of their own on a real PostgreSQL server: made with the real code, filled through the station's
// writer, and looked at with plain SQL that fails the test when it fails.

#include "journal/AuditLog.h"
#include "journal/JournalKeys.h"
#include "journal/JournalReader.h"
#include "journal/Payload.h"
#include "tests/support/EngineTest.h"
#include "tests/support/JournalPlace.h"
#include "tests/support/RawJournal.h"
#include "tests/support/WrittenTests.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace journal::testing {

// A plain connection for looking at or changing a journal the way another program would; a statement that
// fails fails the test.
class RawFile {
public:
    explicit RawFile(const QString& location) : raw_(location) { EXPECT_EQ(raw_.problem(), QString()); }

    void exec(const QString& sql, const QVariantList& values = {}) {
        const QString problem = raw_.run(sql, values);
        ASSERT_TRUE(problem.isEmpty()) << sql.toStdString() << ": " << problem.toStdString();
    }
    QByteArray rows(const QString& sql) {
        QString problem;
        const QByteArray bytes = raw_.rows(sql, &problem);
        EXPECT_TRUE(problem.isEmpty()) << sql.toStdString() << ": " << problem.toStdString();
        return bytes;
    }
    QVariant value(const QString& sql) { return raw_.value(sql); }

private:
    RawJournal raw_;
};

class JournalFolder {
public:
    JournalFolder() { EXPECT_TRUE(dir_.isValid()); }
    QString path(const QString& name = QStringLiteral("journal.sqlite")) const { return dir_.filePath(name); }
    QString make(const QString& name = QStringLiteral("journal.sqlite")) const {
        createJournal(path(name), journal::SecretPassphrase(Passphrase), PwhashLimits::minimal());
        return path(name);
    }

private:
    QTemporaryDir dir_;
};

// What signs the conductor's changes to the journal at location in its audit, as a reader opened with the
// passphrase gives it.
inline AuditSigner conductorSigner(const QString& location) {
    return AuditSigner::of(*JournalReader::open(location, journal::SecretPassphrase(Passphrase)));
}

// A journal of an older version (1 to 3), in a file or on the server, made the way the programs of that version
// made it, with their SQL: one whole test "old-test" of code V1 and surname Старова from old-station, with its
// seven topics; with tampered, also "tampered-test" from other-station, whose totals its answers do not give.
inline void makeOlderJournal(const QString& location, int version, bool tampered = false) {
    const bool server = JournalLocation(location).serverAddress().has_value();
    const auto dialect = [&](const char* statement) {
        return QString::fromLatin1(statement)
            .replace(QStringLiteral("{bytes}"), server ? QStringLiteral("BYTEA") : QStringLiteral("BLOB"))
            .replace(QStringLiteral("{moment}"),
                     server ? QStringLiteral("TEXT COLLATE \"C\"") : QStringLiteral("TEXT"));
    };
    RawFile raw(location);
    for (const char* statement : {
             "CREATE TABLE journal_schema (version INTEGER NOT NULL)",
             "CREATE TABLE journal_keys (id INTEGER PRIMARY KEY CHECK (id = 1), public_key {bytes} NOT NULL, "
             "encrypted_secret_key {bytes} NOT NULL, nonce {bytes} NOT NULL, salt {bytes} NOT NULL, opslimit INTEGER "
             "NOT NULL, memlimit INTEGER NOT NULL, created_at TEXT NOT NULL)",
             "CREATE TABLE tests (id TEXT PRIMARY KEY, station TEXT NOT NULL, program_version TEXT NOT NULL, "
             "date_text TEXT NOT NULL, start_text TEXT NOT NULL, started_at {moment} NOT NULL, sealed_key {bytes} NOT "
             "NULL, code {bytes} NOT NULL, surname {bytes}, end_text TEXT, finished_at {moment}, duration_s INTEGER, "
             "totals {bytes}, complete INTEGER NOT NULL DEFAULT 0 CHECK (complete IN (0, 1)))",
             "CREATE TABLE topics (test_id TEXT NOT NULL REFERENCES tests(id) ON DELETE CASCADE, topic INTEGER "
             "NOT NULL CHECK (topic BETWEEN 1 AND 7), answered_at {moment} NOT NULL, answers {bytes} NOT NULL, "
             "PRIMARY KEY (test_id, topic))",
         }) {
        raw.exec(dialect(statement));
    }
    if (version >= 2) {
        raw.exec(QStringLiteral("CREATE INDEX tests_by_start ON tests (started_at, id)"));
    }
    if (version >= 3) {
        raw.exec(dialect("CREATE TABLE team_names (test_id TEXT PRIMARY KEY REFERENCES tests(id) ON DELETE CASCADE, "
                         "team {bytes} NOT NULL)"));
    }
    raw.exec(QStringLiteral("INSERT INTO journal_schema (version) VALUES (?)"), {version});
    const StoredKeys keys = keysOrThrow(makeKeys(journal::SecretPassphrase(Passphrase), PwhashLimits::minimal()));
    raw.exec(QStringLiteral("INSERT INTO journal_keys VALUES (1, ?, ?, ?, ?, ?, ?, '2024-01-01T00:00:00+03:00')"),
             {keys.publicKey, keys.encryptedSecretKey, keys.nonce, keys.salt,
              QVariant::fromValue<qulonglong>(keys.limits.opslimit),
              QVariant::fromValue<qulonglong>(keys.limits.memlimit)});
    const auto writeTest = [&](const QString& id, const QString& station, const questionnaire::RoleScores& totals,
                               const questionnaire::RoleScores& answeredTotals) {
        const SecretBytes testKey = makeTestKey();
        raw.exec(QStringLiteral("INSERT INTO tests VALUES (?, ?, '2.00', '01.02.2024', '8:00:00', "
                                "'2024-02-01T08:00:00.000+03:00', ?, ?, ?, '8:20:00', "
                                "'2024-02-01T08:20:00.000+03:00', 1200, ?, 1)"),
                 {id, station, sealTestKey(testKey, keys.publicKey), encryptValue("V1", testKey),
                  encryptValue("Старова", testKey), encryptValue(encodeTotals(totals), testKey)});
        for (int topic = 1; topic <= questionnaire::TopicCount; ++topic) {
            const belbin::TopicAnswered answers = answersScoring(answeredTotals, topic);
            raw.exec(QStringLiteral("INSERT INTO topics VALUES (?, ?, '2024-02-01T08:03:00.000+03:00', ?)"),
                     {id, topic, encryptValue(encodeAnswers(answers.points, answers.struck), testKey)});
        }
    };
    const questionnaire::RoleScores totals = {9, 9, 9, 9, 9, 9, 8, 8};
    writeTest(QStringLiteral("old-test"), QStringLiteral("old-station"), totals, totals);
    if (tampered) {
        writeTest(QStringLiteral("tampered-test"), QStringLiteral("other-station"), totals,
                  {20, 5, 5, 5, 5, 10, 10, 10});
    }
}

} // namespace journal::testing
