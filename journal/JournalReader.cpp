// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalReader.h"

#include "journal/Dialect.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalKeys.h"
#include "journal/JournalMaintenance.h"
#include "journal/JournalUpgrade.h"
#include "journal/SealedStep.h"
#include "journal/SignedMessage.h"
#include "journal/SignedTest.h"
#include "journal/Signing.h"
#include "journal/StepSequences.h"
#include "journal/StoredValueBounds.h"
#include "journal/TeamNames.h"
#include "journal/Timestamp.h"
#include "testlogic/RecordedAnswers.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

namespace journal {

namespace {

// What a test that fails its verification is marked with.
const QString DamagedTest = QStringLiteral("запись повреждена или зашифрована другим ключом");
const QString BeyondStation = QStringLiteral("в записи значения, каких станция не записывает");
const QString ChangedTest = QStringLiteral("запись теста изменена после того, как ее подписала станция: тест не "
                                           "считается достоверным; проведите тест заново");
const QString UnsignedJournalTest =
    QStringLiteral("без подписи станции: журнал старой версии, в нем тесты не подписаны; откройте журнал "
                   "программой проводящего с правом записи, чтобы обновить его");

// How the values of a test are opened: bound to their places for a test its station signed (journalId not empty), as
// before otherwise.
class Opening {
public:
    Opening(const SecretBytes& key, const QByteArray& journalId, const QString& testId)
        : key_(key),
          places_(journalId.isEmpty() ? std::nullopt : std::optional<TestPlaces>(std::in_place, journalId, testId)) {}

    std::optional<QByteArray> operator()(const QByteArray& sealed, int step, const QString& column) const {
        if (!places_) {
            return decryptValue(sealed, key_);
        }
        return decryptBound(sealed, key_, places_->of(step, column));
    }

private:
    const SecretBytes& key_;
    std::optional<TestPlaces> places_;
};

std::optional<QString> openText(const Opening& open, const QByteArray& sealed, const QString& column) {
    const std::optional<QByteArray> plain = open(sealed, SealedStep::Begun, column);
    if (!plain) {
        return std::nullopt;
    }
    return QString::fromUtf8(*plain);
}

QDateTime parseMoment(const QVariant& value) {
    return value.isNull() ? QDateTime() : parseIsoWithOffset(value.toString());
}

// The columns of a test as read, in this order; those of its proof only from the version whose stations sign.
const QStringList StoredTestColumns = {QStringLiteral("id"),
                                       QStringLiteral("station"),
                                       QStringLiteral("program_version"),
                                       QStringLiteral("date_text"),
                                       QStringLiteral("start_text"),
                                       QStringLiteral("end_text"),
                                       QStringLiteral("started_at"),
                                       QStringLiteral("finished_at"),
                                       QStringLiteral("duration_s"),
                                       QStringLiteral("complete"),
                                       QStringLiteral("sealed_key"),
                                       QStringLiteral("code"),
                                       QStringLiteral("surname"),
                                       QStringLiteral("totals"),
                                       QStringLiteral("station_id"),
                                       QStringLiteral("begin_sequence"),
                                       QStringLiteral("begin_signature"),
                                       QStringLiteral("finish_sequence"),
                                       QStringLiteral("finish_signature"),
                                       QStringLiteral("accepted_at"),
                                       QStringLiteral("acceptance_signature"),
                                       QStringLiteral("kind"),
                                       QStringLiteral("subject_code")};

// How many of StoredTestColumns a journal of that version holds.
qsizetype storedColumnCount(int version) {
    constexpr qsizetype UnsignedTestColumns = 14;
    constexpr qsizetype SelfTestColumns = 21;
    if (version < FirstSignedVersion) {
        return UnsignedTestColumns;
    }
    return version < FirstVersionWithObservers ? SelfTestColumns : StoredTestColumns.size();
}

QString testColumns(int version) {
    return QStringLiteral("SELECT ") + StoredTestColumns.mid(0, storedColumnCount(version)).join(QStringLiteral(", "));
}

// A text column's value as text, however it was read: the list reads a file's texts as bytes
// (Dialect::textOfManyRows), and what was signed took them as texts.
QVariant textOf(const QVariant& value) {
    if (value.isNull()) {
        return {};
    }
    return value.typeId() == QMetaType::QByteArray ? QVariant(QString::fromUtf8(value.toByteArray())) : value;
}

// The positions of StoredTestColumns that hold texts.
const QSet<qsizetype>& textColumns() {
    static const QSet<qsizetype> positions = [] {
        QSet<qsizetype> texts;
        for (const char* column : {"id", "station", "program_version", "date_text", "start_text", "end_text",
                                   "started_at", "finished_at", "station_id", "accepted_at", "kind"}) {
            texts.insert(StoredTestColumns.indexOf(QLatin1String(column)));
        }
        return texts;
    }();
    return positions;
}

// The first moment of the day and of the next, as the stored texts begin: ISO dates sort as texts.
QString dayStart(const QDate& date) {
    return date.toString(Qt::ISODate);
}

struct SealedTopic {
    int topic = 0;
    QVariant answeredAt; // as stored
    QByteArray answers;
    QVariant sequence;
    QByteArray signature;
};

// A test as the file holds it: the values in the clear read, the others still sealed.
struct SealedTest {
    StoredTest clear;
    QVariantList stored; // the row as read, in the order of StoredTestColumns
    QByteArray key;
    QByteArray code;
    QByteArray surname;
    QByteArray totals;
    QByteArray subjectCode;
    QByteArray team; // read only for the list of tests
    std::vector<SealedTopic> topics;
    // Whether the topics were read with the test: only then can its totals be checked against its answers.
    bool answersRead = false;
    // Whether the test opened keeps its topics; its answers are checked all the same.
    bool topicsKept = true;
};

// The topics the rows give (topicColumns, with their proof in a signed journal), each to its test among sealed (by
// id), in the order of the rows. The rows of one test come together: its id is looked up once.
void appendTopics(JournalRows& topics, bool signedJournal, std::vector<SealedTest>& sealed,
                  const QHash<QString, std::size_t>& byId) {
    QVariant lastId;
    SealedTest* test = nullptr;
    while (topics.next()) {
        const QVariant id = topics.value(0);
        // A topic of no test is no test's, as a join would have it: not even a test's whose id was left null.
        if (id.isNull()) {
            continue;
        }
        if (id != lastId) {
            const auto found = byId.constFind(id.toString());
            test = found == byId.constEnd() ? nullptr : &sealed[*found];
            lastId = id;
        }
        if (test != nullptr) {
            test->topics.push_back({topics.value(1).toInt(), textOf(topics.value(2)), topics.value(3).toByteArray(),
                                    signedJournal ? topics.value(4) : QVariant(),
                                    signedJournal ? topics.value(5).toByteArray() : QByteArray()});
        }
    }
}

QString topicColumns(bool signedJournal, const QString& table) {
    QStringList columns = {QStringLiteral("test_id"), QStringLiteral("topic"), QStringLiteral("answered_at"),
                           QStringLiteral("answers")};
    if (signedJournal) {
        columns << QStringLiteral("station_sequence") << QStringLiteral("signature");
    }
    for (QString& column : columns) {
        column.prepend(table);
    }
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "));
}

// What a test's mark is made of: everything the table of tests shows that changes after the test is written.
QByteArray markOf(const QString& endText, bool complete, bool hasSurname, const QByteArray& sealedTeam,
                  const QByteArray& stationDecision) {
    QByteArray mark = endText.toUtf8();
    mark += '|';
    mark += complete ? '1' : '0';
    mark += '|';
    mark += hasSurname ? '1' : '0';
    mark += '|';
    mark += sealedTeam;
    mark += '|';
    mark += stationDecision;
    return mark;
}

// The test of the row, which holds the first columns of StoredTestColumns: each text is made once, kept in the row as
// read and shared by the values in the clear.
SealedTest readSealedTest(const JournalRows& query, qsizetype columns) {
    SealedTest test;
    test.stored.reserve(columns);
    for (qsizetype i = 0; i < columns; ++i) {
        QVariant value = query.value(static_cast<int>(i));
        test.stored.append(textColumns().contains(i) ? textOf(value) : std::move(value));
    }
    const QVariantList& stored = test.stored;
    StoredTest& clear = test.clear;
    clear.id = stored[0].toString();
    clear.station = stored[1].toString();
    clear.programVersion = stored[2].toString();
    clear.dateText = stored[3].toString();
    clear.startText = stored[4].toString();
    clear.endText = stored[5].toString();
    clear.startedAt = parseMoment(stored[6]);
    clear.finishedAt = parseMoment(stored[7]);
    if (!stored[8].isNull()) {
        clear.durationSeconds = stored[8].toInt();
    }
    clear.complete = stored[9].toInt() == 1;
    test.key = stored[10].toByteArray();
    test.code = stored[11].toByteArray();
    test.surname = stored[12].toByteArray();
    test.totals = stored[13].toByteArray();
    if (columns == StoredTestColumns.size()) {
        clear.kind = stored[columns - 2].toString() == SelfKind ? questionnaire::Perspective::Self
                                                                : questionnaire::Perspective::Observer;
        test.subjectCode = stored[columns - 1].toByteArray();
    }
    return test;
}

// The ids that end each page of the list but the last, in the order of id, pages of TestsPerPage tests: a page of
// tests is then a range of the tests' key and its topics a range of the topics' key, each read with no join and
// without the other pages' rows, so that pages can be read on several connections at once.
constexpr int TestsPerPage = 512;

struct IdRange {
    QVariant after; // null: from the first id
    QVariant last;  // null: up to the last id
};

std::vector<IdRange> listPages(JournalConnection& connection) {
    JournalRows ends = connection.select(
        QStringLiteral("SELECT id FROM (SELECT id, row_number() OVER (ORDER BY id) AS n FROM tests) numbered "
                       "WHERE n % %1 = 0 ORDER BY id")
            .arg(TestsPerPage));
    std::vector<IdRange> pages;
    QVariant after;
    while (ends.next()) {
        pages.push_back({after, ends.value(0)});
        after = ends.value(0);
    }
    pages.push_back({after, QVariant()});
    return pages;
}

// " WHERE column > ? AND column <= ?" for the range's bounds that are given, and their values. The first page
// takes an id that is no text too (a file's key may be left null), so that no test is left out of every page.
QString rangeCondition(const QString& column, const IdRange& range, QVariantList& values) {
    QStringList conditions;
    if (!range.after.isNull()) {
        conditions << column + QStringLiteral(" > ?");
        values << range.after;
    }
    if (!range.last.isNull()) {
        conditions << (range.after.isNull() ? QStringLiteral("(%1 IS NULL OR %1 <= ?)").arg(column)
                                            : column + QStringLiteral(" <= ?"));
        values << range.last;
    }
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

// testColumns as the pages of the list read them, read at once on several connections.
QString listColumns(const Dialect& dialect, int version) {
    QStringList columns = StoredTestColumns.mid(0, storedColumnCount(version));
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (textColumns().contains(i)) {
            columns[i] = dialect.textOfManyRows(columns[i]);
        }
    }
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "));
}

// The columns of the topics as the pages of the list read them: their moments only where they were signed, since
// the list shows none.
QString listTopicColumns(const Dialect& dialect, bool signedJournal) {
    return QStringLiteral("SELECT %1, topic, %2, answers%3 FROM topics")
        .arg(dialect.textOfManyRows(QStringLiteral("test_id")),
             signedJournal ? dialect.textOfManyRows(QStringLiteral("answered_at")) : QStringLiteral("NULL"),
             signedJournal ? QStringLiteral(", station_sequence, signature") : QString());
}

// The tests of a page as the journal holds them, with their topics (so that their totals can be checked against
// them) and their teams.
std::vector<SealedTest> readPage(JournalConnection& connection, int version, const IdRange& range,
                                 const QHash<QString, QByteArray>& teams) {
    const bool signedJournal = version >= FirstSignedVersion;
    std::vector<SealedTest> page;
    QHash<QString, std::size_t> byId;
    {
        QVariantList values;
        JournalRows rows =
            connection.select(listColumns(connection.dialect(), version) + QStringLiteral(" FROM tests") +
                                  rangeCondition(QStringLiteral("id"), range, values),
                              values);
        while (rows.next()) {
            page.push_back(readSealedTest(rows, storedColumnCount(version)));
            SealedTest& sealed = page.back();
            sealed.team = teams.value(sealed.clear.id);
            sealed.answersRead = true;
            // The list shows no topics.
            sealed.topicsKept = false;
            byId.insert(sealed.clear.id, page.size() - 1);
        }
    }
    QVariantList values;
    JournalRows topics = connection.select(listTopicColumns(connection.dialect(), signedJournal) +
                                               rangeCondition(QStringLiteral("test_id"), range, values) +
                                               QStringLiteral(" ORDER BY test_id, topic"),
                                           values);
    appendTopics(topics, signedJournal, page, byId);
    return page;
}

// Whether the sealed values are no longer than a station writes them (StoredValueBounds.h), before any is opened.
bool sealedFitsStation(const SealedTest& test) {
    return sealedValuesFitStation(test.code, test.surname) && sealedValuesFitStation(test.subjectCode, {}) &&
           sealedNumbersFitStation(test.totals) &&
           std::all_of(test.topics.begin(), test.topics.end(),
                       [](const SealedTopic& topic) { return sealedNumbersFitStation(topic.answers); });
}

// Opens the sealed values into test; returns why they cannot be a station's, empty when they can.
QString openValues(const SealedTest& sealed, const QByteArray& journalId, const QByteArray& publicKey,
                   const SecretBytes& secretKey, SecretBytes& room, StoredTest& test) {
    if (!sealedFitsStation(sealed)) {
        return BeyondStation;
    }
    const OpenedTestKey opened = openTestKey(sealed.key, publicKey, secretKey, room);
    if (!opened) {
        return DamagedTest;
    }
    const Opening open(*opened, journalId, sealed.clear.id);
    const std::optional<QString> code = openText(open, sealed.code, QStringLiteral("code"));
    if (!code) {
        return DamagedTest;
    }
    test.code = *code;
    if (!sealed.surname.isNull()) {
        const std::optional<QString> surname = openText(open, sealed.surname, QStringLiteral("surname"));
        if (!surname) {
            return DamagedTest;
        }
        test.surname = *surname;
    }
    if (test.kind == questionnaire::Perspective::Observer) {
        const std::optional<QString> subjectCode = openText(open, sealed.subjectCode, QStringLiteral("subject_code"));
        if (!subjectCode) {
            return DamagedTest;
        }
        test.subjectCode = *subjectCode;
    }
    if (!sealed.totals.isNull()) {
        const std::optional<QByteArray> plain = open(sealed.totals, SealedStep::Finished, QStringLiteral("totals"));
        questionnaire::RoleScores totals{};
        if (!plain || !decodeTotals(*plain, totals)) {
            return DamagedTest;
        }
        test.totals = totals;
    }
    for (const SealedTopic& topic : sealed.topics) {
        StoredTopic answered{topic.topic, sealed.topicsKept ? parseMoment(topic.answeredAt) : QDateTime(), {}, {}};
        const std::optional<QByteArray> plain = open(topic.answers, topic.topic, QStringLiteral("answers"));
        if (!plain || !decodeAnswers(*plain, answered.points, answered.struck)) {
            return DamagedTest;
        }
        test.topics.push_back(answered);
    }
    return openedTextsFitStation(test) ? QString() : BeyondStation;
}

QString answersProblem(const StoredTest& test) {
    std::vector<belbin::RecordedTopic> topics;
    topics.reserve(test.topics.size());
    for (const StoredTopic& topic : test.topics) {
        topics.push_back({topic.topic, topic.points, topic.struck});
    }
    return QString::fromStdString(belbin::recordedAnswersProblem(topics, test.totals, test.complete));
}

// What a test is judged by besides its own rows: the journal, the conductor's signing key and the stations.
struct TrustContext {
    bool signedJournal = false;
    // Only the values are judged: what the upgrade checks of the tests kept before, to accept them.
    bool valuesOnly = false;
    QByteArray journalId;
    QByteArray conductorKey;
    QHash<QString, KnownStation> stations;
};

TrustContext trustContext(JournalConnection& connection, bool signedJournal, const QByteArray& publicKey,
                          const SecretBytes& secretKey) {
    TrustContext trust;
    trust.signedJournal = signedJournal;
    if (!signedJournal) {
        return trust;
    }
    trust.journalId = journalId(publicKey);
    trust.conductorKey = conductorSigningKeys(secretKey).publicKey;
    trust.stations = StationApprovals::verified(connection, trust.journalId, trust.conductorKey);
    return trust;
}

// A test that failed its verification keeps only its values in the clear: nothing opened from it is taken as its
// station wrote it.
void fail(StoredTest& test, QString problem) {
    test.code = {};
    test.surname = {};
    test.subjectCode = {};
    test.totals.reset();
    test.topics = {};
    test.note = {};
    test.problem = std::move(problem);
}

// What the stations' sequence numbers across the journal say of its tests, read on a connection of its own while
// the calling thread reads and opens the tests: the numbers are a look at every step of the journal, which would
// otherwise be waited for before the first test is read.
class SequenceVerdicts {
public:
    // Nothing is read for a journal whose stations do not sign.
    SequenceVerdicts(const JournalLocation& location, bool signedJournal) {
        if (signedJournal) {
            reading_ = std::async(std::launch::async, [location] {
                const std::unique_ptr<JournalConnection> connection =
                    JournalConnection::openForReading(location, ReadAccess::ReadOnly);
                return sequenceProblems(*connection);
            });
        }
    }

    // Fails a test that passed the other checks when its sequence numbers make it not valid. The first call waits
    // for the numbers to be read, and throws the JournalError their reading met.
    void judge(StoredTest& test) {
        if (reading_.valid()) {
            problems_ = reading_.get();
        }
        if (const auto problem = problems_.constFind(test.id); problem != problems_.cend()) {
            test.failLater(*problem);
        }
    }

private:
    std::future<QHash<QString, QString>> reading_;
    QHash<QString, QString> problems_;
};

// What the upgrade judges the tests kept before by: their values alone.
TrustContext valuesOnlyTrust() {
    TrustContext trust;
    trust.valuesOnly = true;
    return trust;
}

// The stored value of a column of the test's row.
const QVariant& storedValue(const SealedTest& sealed, const QString& column) {
    static const QVariant none;
    static const QHash<QString, qsizetype> positions = [] {
        QHash<QString, qsizetype> byName;
        for (qsizetype i = 0; i < StoredTestColumns.size(); ++i) {
            byName.insert(StoredTestColumns[i], i);
        }
        return byName;
    }();
    const qsizetype at = positions.value(column, -1);
    return at >= 0 && at < sealed.stored.size() ? sealed.stored.at(at) : none;
}

MessageValues storedValues(const SealedTest& sealed, const QStringList& columns) {
    MessageValues values;
    values.reserve(static_cast<std::size_t>(columns.size()));
    for (const QString& column : columns) {
        values.emplace_back(column, storedValue(sealed, column));
    }
    return values;
}

MessageValues topicValues(const QString& testId, const SealedTopic& topic) {
    return {{QStringLiteral("test_id"), testId},
            {QStringLiteral("topic"), topic.topic},
            {QStringLiteral("answered_at"), topic.answeredAt},
            {QStringLiteral("answers"), topic.answers}};
}

bool holdsEnd(const SealedTest& sealed) {
    for (const char* column : {"end_text", "finished_at", "duration_s", "totals"}) {
        if (!storedValue(sealed, QLatin1String(column)).isNull()) {
            return true;
        }
    }
    return false;
}

// The test's steps as stored, in the order its station wrote them; nothing when the rows cannot be a station's
// (an end without its signature, a test complete without its end and seven topics).
std::optional<std::vector<StoredStep>> storedSteps(const SealedTest& sealed) {
    static const QStringList begunColumns = signedColumnNames<BegunRow>();
    static const QStringList finishedColumns = signedColumnNames<FinishedRow>();
    static const QStringList observerBegunColumns = begunColumns + perspectiveColumnNames();
    const bool observer = holdsPerspective(storedValue(sealed, QStringLiteral("kind")).toString(), sealed.subjectCode);
    std::vector<StoredStep> steps;
    steps.push_back({SealedStep::Begun, storedValue(sealed, QStringLiteral("begin_sequence")),
                     storedValue(sealed, QStringLiteral("begin_signature")).toByteArray(),
                     storedValues(sealed, observer ? observerBegunColumns : begunColumns)});
    for (const SealedTopic& topic : sealed.topics) {
        steps.push_back({topic.topic, topic.sequence, topic.signature, topicValues(sealed.clear.id, topic)});
    }
    const QByteArray finishSignature = storedValue(sealed, QStringLiteral("finish_signature")).toByteArray();
    if (!finishSignature.isNull()) {
        steps.push_back({SealedStep::Finished, storedValue(sealed, QStringLiteral("finish_sequence")), finishSignature,
                         storedValues(sealed, finishedColumns)});
    } else if (holdsEnd(sealed)) {
        return std::nullopt;
    }
    const bool whole = !finishSignature.isNull() && sealed.topics.size() == 7;
    if (sealed.clear.complete != whole) {
        return std::nullopt;
    }
    return steps;
}

// Why the test is not as its station signed it or as the conductor accepted it, or why its station's steps
// are not valid; empty when it is valid.
SignedTestVerdict trustOf(const SealedTest& sealed, const TrustContext& trust) {
    const bool signedByStation = !storedValue(sealed, QStringLiteral("begin_signature")).isNull();
    // What the station signed of its beginning holds the surname: without it, the conductor's acceptance is what
    // vouches for the test.
    if (!signedByStation || sealed.surname.isNull()) {
        std::vector<MessageValues> topics;
        for (const SealedTopic& topic : sealed.topics) {
            topics.push_back({{QStringLiteral("topic"), topic.topic},
                              {QStringLiteral("answered_at"), topic.answeredAt},
                              {QStringLiteral("answers"), topic.answers}});
        }
        return verifyAcceptedTest(trust.journalId, sealed.clear.id, storedValue(sealed, QStringLiteral("accepted_at")),
                                  storedValue(sealed, QStringLiteral("acceptance_signature")).toByteArray(),
                                  storedValues(sealed, acceptedTestColumns()), topics, trust.conductorKey,
                                  signedByStation ? Acceptance::SurnameRemoved : Acceptance::AtUpgrade);
    }
    const std::optional<std::vector<StoredStep>> steps = storedSteps(sealed);
    if (!steps) {
        return {ChangedTest, {}};
    }
    return verifySignedTest(trust.journalId, sealed.clear.id,
                            storedValue(sealed, QStringLiteral("station_id")).toString(), *steps, trust.stations);
}

// The test opened and verified by its rows and its station (its sequence numbers are judged apart, SequenceVerdicts);
// one that fails keeps its values in the clear and gets the reason. Never throws for the test's own damage.
StoredTest openTest(SealedTest& sealed, const TrustContext& trust, const QByteArray& publicKey,
                    const SecretBytes& secretKey, SecretBytes& room) {
    StoredTest test = sealed.clear;
    // What a station never writes and what does not open are told first, as the values' own damage; then whether
    // the rows are what the station signed.
    const bool bound = !storedValue(sealed, QStringLiteral("begin_signature")).isNull();
    QString problem = openValues(sealed, bound ? trust.journalId : QByteArray(), publicKey, secretKey, room, test);
    QString note;
    if (problem.isEmpty() && trust.signedJournal) {
        SignedTestVerdict verdict = trustOf(sealed, trust);
        problem = std::move(verdict.problem);
        note = std::move(verdict.note);
    } else if (problem.isEmpty() && !trust.valuesOnly) {
        problem = UnsignedJournalTest;
    }
    if (problem.isEmpty() && sealed.answersRead) {
        problem = answersProblem(test);
    }
    if (problem.isEmpty()) {
        test.note = std::move(note);
    } else {
        fail(test, std::move(problem));
    }
    // The answers were read to check the totals.
    if (!sealed.topicsKept) {
        test.topics = {};
    }
    return test;
}

// Runs work(begin, end) over [0, count) in slices at once, one for each core; the first exception of any slice
// is thrown once all are done.
template <typename Work> void inParallel(std::size_t count, const Work& work) {
    constexpr std::size_t SmallestSlice = 256;
    const std::size_t slices =
        std::clamp<std::size_t>(count / SmallestSlice, 1, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::exception_ptr> failures(slices);
    std::vector<std::thread> threads;
    for (std::size_t slice = 0; slice < slices; ++slice) {
        const std::size_t begin = count * slice / slices;
        const std::size_t end = count * (slice + 1) / slices;
        threads.emplace_back([&, slice, begin, end] {
            try {
                work(begin, end);
            } catch (...) {
                failures[slice] = std::current_exception();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

// The sequence numbers of the test's steps as its rows hold them, with its station's (station_id); none for a
// test no station wrote.
void addStepNumbers(const SealedTest& test, const QString& station, StepNumbers& numbers) {
    if (station.isNull()) {
        return;
    }
    std::vector<qint64>& steps = numbers[station].steps;
    for (const char* column : {"begin_sequence", "finish_sequence"}) {
        if (const QVariant& sequence = storedValue(test, QLatin1String(column)); !sequence.isNull()) {
            steps.push_back(sequence.toLongLong());
        }
    }
    for (const SealedTopic& topic : test.topics) {
        if (!topic.sequence.isNull()) {
            steps.push_back(topic.sequence.toLongLong());
        }
    }
}

// A page of the list read and opened, with the sequence numbers its rows hold.
struct ListedPage {
    std::vector<ListedTest> tests;
    TestMarks marks;
    StepNumbers numbers;
};

// Reads and opens the pages of the list on several threads at once, each with a connection of its own (a connection
// belongs to its thread), and gives them to the calling thread as they are done, in whatever order: reading the rows
// and opening them, the two costs of a long list, are then shared among the machine's cores. A page waits in memory
// only until the calling thread takes it.
class PageReading {
public:
    using ReadPage = std::function<ListedPage(JournalReader& reader, const IdRange& range)>;

    PageReading(const JournalReader& source, std::vector<IdRange> pages, ReadPage read)
        : pages_(std::move(pages)), read_(std::move(read)) {
        // A connection for each core: opening the tests, not reading their rows, is what keeps a thread busy.
        const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, pages_.size());
        // The pages done wait for the calling thread in memory: a couple for each thread keep it fed, and the memory
        // bounded meanwhile.
        constexpr std::size_t WaitingPagesPerThread = 2;
        mostWaiting_ = WaitingPagesPerThread * threads;
        for (std::size_t thread = 0; thread < threads; ++thread) {
            threads_.emplace_back([this, &source] { readPages(source); });
        }
    }
    // Pages not yet begun are left unread once the reading is given up.
    ~PageReading() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        taken_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }
    PageReading(const PageReading&) = delete;
    PageReading& operator=(const PageReading&) = delete;

    // The next page done, waiting for it; nothing once every page was given. The first failure of any thread is
    // thrown here.
    std::optional<ListedPage> next() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return !finished_.empty() || failure_ || given_ == pages_.size(); });
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        if (finished_.empty()) {
            return std::nullopt;
        }
        ListedPage page = std::move(finished_.back());
        finished_.pop_back();
        ++given_;
        taken_.notify_all();
        return page;
    }

private:
    void readPages(const JournalReader& source) {
        try {
            const std::unique_ptr<JournalReader> reader = source.alike();
            for (std::optional<std::size_t> page = nextPage(); page; page = nextPage()) {
                ListedPage read = read_(*reader, pages_[*page]);
                std::unique_lock lock(mutex_);
                taken_.wait(lock, [this] { return stopped_ || finished_.size() < mostWaiting_; });
                finished_.push_back(std::move(read));
                done_.notify_one();
            }
        } catch (...) {
            const std::lock_guard lock(mutex_);
            if (!failure_) {
                failure_ = std::current_exception();
            }
            stopped_ = true;
            done_.notify_one();
            taken_.notify_all();
        }
    }

    std::optional<std::size_t> nextPage() {
        const std::lock_guard lock(mutex_);
        if (stopped_ || begun_ == pages_.size()) {
            return std::nullopt;
        }
        return begun_++;
    }

    const std::vector<IdRange> pages_;
    const ReadPage read_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::condition_variable taken_;
    std::size_t mostWaiting_ = 1;
    std::vector<ListedPage> finished_;
    std::size_t begun_ = 0;
    std::size_t given_ = 0;
    bool stopped_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> threads_;
};

} // namespace

void StoredTest::failLater(const QString& reason) {
    if (verified()) {
        fail(*this, reason);
    }
}

JournalReader::JournalReader(std::unique_ptr<JournalConnection> connection, QByteArray publicKey, SecretBytes secretKey)
    : connection_(std::move(connection)), publicKey_(std::move(publicKey)), secretKey_(std::move(secretKey)) {}

JournalReader::~JournalReader() = default;

std::unique_ptr<JournalReader> JournalReader::open(const JournalLocation& location, const SecretPassphrase& passphrase,
                                                   ReadAccess access) {
    return open(
        location, [&]() -> const SecretPassphrase& { return passphrase; }, access);
}

std::unique_ptr<JournalReader> JournalReader::open(const JournalLocation& location, const PassphraseSource& passphrase,
                                                   ReadAccess access) {
    std::unique_ptr<JournalConnection> connection = JournalConnection::openForReading(location, access);
    const StoredKeys keys = loadKeys(*connection);
    SecretBytes secretKey = keysOrThrow(openSecretKey(keys, passphrase()));
    if (connection->writable()) {
        connection->prepareForChanges();
    }
    std::unique_ptr<JournalReader> reader(
        new JournalReader(std::move(connection), keys.publicKey, std::move(secretKey)));
    JournalUpgrade::run(*reader);
    return reader;
}

bool JournalReader::readOnly() const {
    return !connection_->writable();
}

const QString& JournalReader::readOnlyReason() const {
    return connection_->readOnlyReason();
}

const JournalLocation& JournalReader::location() const {
    return connection_->location();
}

int JournalReader::schemaVersion() {
    return connection_->version();
}

std::vector<StoredTest> JournalReader::tests(const TestFilter& filter, bool withTopics) {
    QStringList conditions;
    QVariantList values;
    if (filter.from) {
        conditions << QStringLiteral("started_at >= ?");
        values << dayStart(*filter.from);
    }
    if (filter.to) {
        conditions << QStringLiteral("started_at < ?");
        values << dayStart(filter.to->addDays(1));
    }
    const QString where = conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(" AND ");
    std::vector<StoredTest> found = select(where, values, withTopics);
    if (filter.code) {
        std::erase_if(found, [&](const StoredTest& test) { return test.code != *filter.code; });
    }
    return found;
}

std::optional<StoredTest> JournalReader::test(const QString& id) {
    std::vector<StoredTest> found = select(QStringLiteral(" WHERE id = ?"), {id}, true);
    if (found.empty()) {
        return std::nullopt;
    }
    return std::move(found.front());
}

std::vector<StoredTest> JournalReader::select(const QString& where, const QVariantList& values, bool withTopics) {
    return selectJudged(where, values, withTopics, Judgement::Whole);
}

std::vector<StoredTest> JournalReader::selectJudged(const QString& where, const QVariantList& values, bool withTopics,
                                                    Judgement judgement) {
    // The tests, then their topics, as the file holds them; the values are opened afterwards on every
    // core, each with one test key in memory at a time: one public-key operation per test is the
    // largest cost of reading a journal.
    SequenceVerdicts sequences(location(), judgement == Judgement::Whole && signedJournal());
    std::vector<SealedTest> sealed;
    QHash<QString, std::size_t> byId;
    JournalRows rows = connection_->select(testColumns(version()) + QStringLiteral(" FROM tests") + where +
                                               QStringLiteral(" ORDER BY started_at, id"),
                                           values);
    while (rows.next()) {
        sealed.push_back(readSealedTest(rows, storedColumnCount(version())));
        byId.insert(sealed.back().clear.id, sealed.size() - 1);
    }
    // The topics are read even when they are not wanted: the totals are checked against them.
    {
        JournalRows topics = connection_->select(
            topicColumns(signedJournal(), QString()) + QStringLiteral(" FROM topics") +
                (where.isEmpty() ? QString()
                                 : QStringLiteral(" WHERE test_id IN (SELECT id FROM tests") + where + ")") +
                QStringLiteral(" ORDER BY test_id, topic"),
            values);
        appendTopics(topics, signedJournal(), sealed, byId);
    }
    const TrustContext trust = judgement == Judgement::Whole
                                   ? trustContext(*connection_, signedJournal(), publicKey_, secretKey_)
                                   : valuesOnlyTrust();
    std::vector<StoredTest> tests(sealed.size());
    inParallel(sealed.size(), [&](std::size_t begin, std::size_t end) {
        SecretBytes room(TestKeyBytes);
        for (std::size_t i = begin; i < end; ++i) {
            sealed[i].answersRead = true;
            sealed[i].topicsKept = withTopics;
            tests[i] = openTest(sealed[i], trust, publicKey_, secretKey_, room);
        }
    });
    for (StoredTest& test : tests) {
        sequences.judge(test);
    }
    return tests;
}

TestMarks JournalReader::listTests(const std::function<void(std::vector<ListedTest>& batch)>& take,
                                   const std::function<void(const QHash<QString, QString>& problems)>& failed) {
    // The teams are few beside the tests: read apart, they are opened with the keys their tests are opened
    // with. A mark is made of what is shown, so a change between the statements is read at the next look.
    const QHash<QString, QByteArray> teams = TeamNames::readSealed(*this);
    const int journalVersion = version();
    const bool signedTests = signedJournal();
    std::vector<IdRange> ranges = listPages(*connection_);
    const TrustContext trust = trustContext(*connection_, signedTests, publicKey_, secretKey_);
    PageReading pages(*this, std::move(ranges), [&](JournalReader& reader, const IdRange& range) {
        std::vector<SealedTest> sealed = readPage(*reader.connection_, journalVersion, range, teams);
        ListedPage page;
        page.tests.reserve(sealed.size());
        SecretBytes key(TestKeyBytes);
        for (SealedTest& test : sealed) {
            const QString station = storedValue(test, QStringLiteral("station_id")).toString();
            if (signedTests) {
                addStepNumbers(test, station, page.numbers);
            }
            // The conductor's decision about its station changes what the test is shown as.
            const QByteArray decision = trust.stations.value(station).decisionSignature;
            page.marks.insert(test.clear.id, markOf(test.clear.endText, test.clear.complete, !test.surname.isNull(),
                                                    test.team, decision));
            ListedTest listed{openTest(test, trust, reader.publicKey_, reader.secretKey_, key), {}};
            if (!test.team.isNull()) {
                listed.team = TeamNames::open(test.team, key).value_or(QString());
            }
            page.tests.push_back(std::move(listed));
        }
        return page;
    });
    TestMarks marks;
    std::vector<StepNumbers> numbers;
    while (std::optional<ListedPage> page = pages.next()) {
        marks.insert(page->marks);
        numbers.push_back(std::move(page->numbers));
        take(page->tests);
    }
    if (signedTests) {
        const QHash<QString, QString> problems = sequenceProblems(*connection_, std::move(numbers));
        if (!problems.isEmpty()) {
            failed(problems);
        }
    }
    return marks;
}

int JournalReader::version() {
    if (!version_) {
        version_ = schemaVersion();
    }
    return *version_;
}

bool JournalReader::signedJournal() {
    return version() >= FirstSignedVersion;
}

TestMarks JournalReader::marks() {
    TestMarks found;
    readMarks([&found](QString id, QByteArray mark) { found.insert(std::move(id), std::move(mark)); });
    return found;
}

void JournalReader::readMarks(const std::function<void(QString id, QByteArray mark)>& take) {
    const bool teams = schemaVersion() >= FirstVersionWithTeams;
    const bool stations = signedJournal();
    JournalRows rows = connection_->select(
        QStringLiteral("SELECT t.id, t.end_text, t.complete, CASE WHEN t.surname IS NULL THEN 0 ELSE 1 END, %1, %2 "
                       "FROM tests t%3%4")
            .arg(teams ? QStringLiteral("n.team") : QStringLiteral("NULL"),
                 stations ? QStringLiteral("s.decision_signature") : QStringLiteral("NULL"),
                 teams ? QStringLiteral(" LEFT JOIN team_names n ON n.test_id = t.id") : QString(),
                 stations ? QStringLiteral(" LEFT JOIN stations s ON s.id = t.station_id") : QString()));
    while (rows.next()) {
        take(rows.value(0).toString(),
             markOf(rows.value(1).toString(), rows.value(2).toInt() == 1, rows.value(3).toInt() == 1,
                    rows.value(4).toByteArray(), rows.value(5).toByteArray()));
    }
}

TestChanges JournalReader::changesSince(TestMarks& known) {
    // Most marks are those known: the new marks share their texts instead of holding a copy of each, so that a
    // look at a hundred thousand tests leaves behind no more than the marks that changed (a server's rows come
    // one allocation each, and copies kept among them would scatter what is kept across what is freed).
    TestMarks now;
    now.reserve(known.size());
    QStringList changed;
    readMarks([&](QString id, QByteArray mark) {
        const auto before = known.constFind(id);
        if (before != known.cend() && *before == mark) {
            now.insert(before.key(), *before);
        } else {
            changed.append(id);
            now.insert(std::move(id), std::move(mark));
        }
    });
    TestChanges changes;
    for (auto mark = known.cbegin(); mark != known.cend(); ++mark) {
        if (!now.contains(mark.key())) {
            changes.removed.append(mark.key());
        }
    }
    for (qsizetype first = 0; first < changed.size(); first += IdsPerStatement) {
        const QStringList some = changed.mid(first, IdsPerStatement);
        std::vector<StoredTest> opened =
            select(QStringLiteral(" WHERE id IN (%1)").arg(placeholders(some.size())), idValues(some), false);
        std::move(opened.begin(), opened.end(), std::back_inserter(changes.tests));
    }
    changes.teams = TeamNames::read(*this, changed);
    known = std::move(now);
    return changes;
}

std::unique_ptr<JournalReader> JournalReader::alike() const {
    SecretBytes secretKey(secretKey_.size());
    std::copy_n(secretKey_.data(), secretKey_.size(), secretKey.data());
    return std::unique_ptr<JournalReader>(
        new JournalReader(JournalConnection::openForReading(connection_->location(), ReadAccess::ReadOnly), publicKey_,
                          std::move(secretKey)));
}

} // namespace journal
