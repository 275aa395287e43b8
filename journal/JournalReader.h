// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journal/Crypto.h"
#include "journal/JournalDatabase.h"
#include "journal/Payload.h"
#include "testlogic/Scoring.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace journal {

struct StoredTopic {
    int topic = 0;
    QDateTime answeredAt;
    questionnaire::TopicPoints points{};
    questionnaire::StruckRows struck{};
};

// One test as the conductor reads it, its sealed values opened.
struct StoredTest {
    QString id;
    QString station;
    QString programVersion;
    QString dateText; // as the test record wrote them
    QString startText;
    QString endText;
    QDateTime startedAt; // with the station's UTC offset
    QDateTime finishedAt;
    std::optional<int> durationSeconds;
    bool complete = false;
    // A self test: the subject's code and surname. An observer's assessment: the observer's code (empty for one
    // who stayed anonymous), no surname, and the code of the person assessed.
    QString code;
    QString surname;
    questionnaire::Perspective kind = questionnaire::Perspective::Self;
    QString subjectCode;
    std::optional<questionnaire::RoleScores> totals;
    std::vector<StoredTopic> topics; // in order of topic; only those answered
    // Why the test failed its verification at reading, in Russian and naming no person; empty when it passed. A
    // test that failed holds only its values in the clear (id, station, version, dates, completeness): nothing
    // opened from it is taken as a station wrote it.
    QString problem;
    // How a test that passed is valid, when that is worth showing beside it ("принят при обновлении журнала
    // 05.03.2024"); empty otherwise.
    QString note;
    bool verified() const { return problem.isEmpty(); }
    // Fails a test that passed its verification for a reason found once it was read (its station's sequence
    // numbers, which are judged over every test): it then holds only its values in the clear. One that failed
    // already keeps its own reason.
    void failLater(const QString& reason);
};

struct TestFilter {
    std::optional<QDate> from; // the test's date at the station, both ends included
    std::optional<QDate> to;
    std::optional<QString> code;
};

// What the table of tests shows of each test that changes after it is written, in the clear, by the test's
// id: its end, its completeness, whether it still has a surname, its sealed team. Read without opening
// anything, so that a change is found among a million tests without a public-key operation.
using TestMarks = QHash<QString, QByteArray>;

// A test as the table of tests lists it: without its topics, with the name of its team (empty when it has none).
struct ListedTest {
    StoredTest test;
    QString team;
};

// The tests new or changed since marks were taken, opened (without topics), their teams, and the ids gone.
struct TestChanges {
    std::vector<StoredTest> tests;
    QHash<QString, QString> teams;
    QStringList removed;
    bool empty() const { return tests.empty() && removed.isEmpty(); }
};

// The conductor's side: opens the journal with the passphrase and reads its tests. Every failure of the journal
// is a JournalError (WrongPassphrase when the passphrase does not open the key); a test that is damaged or no
// station's is read with its problem (StoredTest::problem), so that one bad test never hides the others. Nothing is
// written before the passphrase opened the key; an older journal is upgraded then (JournalUpgrade), when it may be
// changed, and read as it is otherwise.
class AuditSigner;

class JournalReader {
public:
    // Where the passphrase comes from; it stays the source's, which wipes it.
    using PassphraseSource = std::function<const SecretPassphrase&()>;
    // passphrase is asked for only once the file is known to be a journal this program can read.
    static std::unique_ptr<JournalReader> open(const JournalLocation& location, const PassphraseSource& passphrase,
                                               ReadAccess access = ReadAccess::ChangesWhereAllowed);
    static std::unique_ptr<JournalReader> open(const JournalLocation& location, const SecretPassphrase& passphrase,
                                               ReadAccess access = ReadAccess::ChangesWhereAllowed);
    ~JournalReader();

    // Whether the journal may be changed through this reader and the maintenance functions, and if not why
    // not (in Russian; empty when it may).
    bool readOnly() const;
    const QString& readOnlyReason() const;

    // Oldest first.
    std::vector<StoredTest> tests(const TestFilter& filter = {}, bool withTopics = false);
    std::optional<StoredTest> test(const QString& id);
    int schemaVersion();
    // The journal read.
    const JournalLocation& location() const;

    // Every test as the table of tests lists it, verified: handed to take in batches, in no set order, on the
    // calling thread, while other batches are read and opened on threads of their own, each with a connection of
    // its own, so that the tests are never all held sealed and opened at once. The stations' sequence numbers are
    // judged only once every test is read, from the numbers the tests' rows hold: the tests they fail are then
    // told to failed, by id with the reason, once (not at all when there are none), for the caller to fail what it
    // took of them (StoredTest::failLater). Returns the marks of the tests as they were read: whatever changes
    // meanwhile differs from them at the next look.
    TestMarks listTests(const std::function<void(std::vector<ListedTest>& batch)>& take,
                        const std::function<void(const QHash<QString, QString>& problems)>& failed);
    // The marks of every test now (take them before reading the tests they stand for).
    TestMarks marks();
    // What changed since known was taken, opening only the tests that did; known becomes the marks now.
    TestChanges changesSince(TestMarks& known);
    // A second reader of the same journal with the same keys and a connection of its own, only reading, made
    // on the calling thread and belonging to it: for reading off the thread that opened this one.
    std::unique_ptr<JournalReader> alike() const;

private:
    // Hands over the mark of every test now, with its id.
    void readMarks(const std::function<void(QString id, QByteArray mark)>& take);
    // Team names are sealed with the tests' keys, which only the journal's secret key opens; the audit, the
    // acceptance of older tests and the conductor's decisions about stations are signed with the key it gives.
    friend class TeamNames;
    friend class AuditSigner;
    friend class AuditLog;
    friend class JournalUpgrade;
    friend class StationApprovals;
    // So are norm sets, each with a key of its own; the tests the conductor imports are sealed to the journal's key
    // and signed with the key it gives.
    friend class NormSets;
    friend class TestImport;
    // And invitations, each with a key of its own.
    friend class Invitations;
    friend int removeSurnames(JournalReader& reader, const QStringList& ids, const AuditSigner& signer);

    JournalReader(std::unique_ptr<JournalConnection> connection, QByteArray publicKey, SecretBytes secretKey);
    std::vector<StoredTest> select(const QString& where, const QVariantList& values, bool withTopics);
    // How a test is judged: wholly, or (for the upgrade that accepts the tests kept before stations signed) by its
    // values alone.
    enum class Judgement { Whole, ValuesOnly };
    std::vector<StoredTest> selectJudged(const QString& where, const QVariantList& values, bool withTopics,
                                         Judgement judgement);
    // The journal's version, read once, and whether its stations sign their steps.
    int version();
    bool signedJournal();

    std::unique_ptr<JournalConnection> connection_;
    QByteArray publicKey_;
    SecretBytes secretKey_;
    std::optional<int> version_;
};

} // namespace journal
