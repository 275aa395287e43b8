// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged journals against the conductor's reader. One real journal file is made once, by the programs' own
// code: created with a passphrase, three tests written by the station's writer, one of them put in a team,
// the log folded into the file. Every input copies it and damages the copy: edits of rows through a plain
// connection (a value set to NULL, an integer, bytes, a text, another row's value or a value of the input's
// choosing sealed with the row's own test key; a row deleted or copied), then bytes overwritten anywhere in the file.
// The reader then reads everything the conductor's program reads, and these rules must hold:
//   - every failure is a JournalError with a Russian reason, and nothing else escapes;
//   - every read ends within its bound (the sanitizers and libFuzzer's own limits watch crashes and memory);
//   - when only rows were edited, every test whose rows were not touched reads back as before.

#include "journal/Crypto.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalError.h"
#include "journal/JournalKeys.h"
#include "journal/JournalReader.h"
#include "journal/Payload.h"
#include "journal/SecretPassphrase.h"
#include "journal/TeamNames.h"
#include "tests/support/RawJournal.h"
#include "tests/support/WrittenTests.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace journal;
using Clock = std::chrono::steady_clock;

// Far more than any read of three tests takes, far less than libFuzzer's time limit of an input: a read that
// takes longer loops.
constexpr auto ReadBound = std::chrono::seconds(5);
// Opening derives the key from the passphrase at the costs the file states, which the reader accepts up to
// the library's "sensitive" ones: about 3 s and 1 GiB on a machine of today, left room on a busy one.
constexpr auto OpeningBound = std::chrono::seconds(12);
// The largest value a row edit writes: big enough for every bound on sealed values the reader checks.
constexpr std::size_t LargestValue = 64 * 1024;
constexpr int MostRowEdits = 4;
constexpr int MostByteOverwrites = 4;
constexpr int SqliteHeaderBytes = 100;

void require(bool holds, const char* rule) {
    if (!holds) {
        std::fprintf(stderr, "\nBroken rule: %s\n", rule);
        std::fflush(stderr);
        std::abort();
    }
}

bool isRussian(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= QChar(0x0410) && c <= QChar(0x044F); });
}

// What the conductor's program reads of a journal, or the JournalError that ended the reading.
struct Reading {
    std::optional<JournalError> failure;
    std::vector<StoredTest> tests; // with their topics
    std::vector<ListedTest> listed;
    TestMarks marks;
    QHash<QString, QString> teams;
};

// Runs one read and requires that it ends within its bound.
template <typename Read> void timed(const Read& read, Clock::duration bound = ReadBound) {
    const Clock::time_point start = Clock::now();
    read();
    require(Clock::now() - start < bound, "every read of the journal ends within its bound");
}

Reading readJournal(const QString& path, const SecretPassphrase& passphrase) {
    Reading reading;
    try {
        std::unique_ptr<JournalReader> reader;
        timed([&] { reader = JournalReader::open(path, passphrase, ReadAccess::ReadOnly); }, OpeningBound);
        timed([&] { reading.tests = reader->tests({}, true); });
        timed([&] { reading.marks = reader->marks(); });
        timed([&] {
            reader->listTests(
                [&](std::vector<ListedTest>& batch) {
                    std::move(batch.begin(), batch.end(), std::back_inserter(reading.listed));
                },
                [&](const QHash<QString, QString>& problems) {
                    for (ListedTest& listed : reading.listed) {
                        if (problems.contains(listed.test.id)) {
                            listed.test.failLater(problems.value(listed.test.id));
                        }
                    }
                });
        });
        timed([&] { reading.teams = TeamNames::read(*reader); });
    } catch (const JournalError& error) {
        require(isRussian(error.reason()), "every failure says its reason in Russian");
        reading.failure = error;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "\n%s\n", error.what());
        require(false, "every failure is a JournalError");
    } catch (...) {
        require(false, "every failure is a JournalError");
    }
    return reading;
}

bool sameTopics(const std::vector<StoredTopic>& a, const std::vector<StoredTopic>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const StoredTopic& x, const StoredTopic& y) {
        return x.topic == y.topic && x.answeredAt == y.answeredAt && x.points == y.points && x.struck == y.struck;
    });
}

bool sameTest(const StoredTest& a, const StoredTest& b) {
    return a.id == b.id && a.station == b.station && a.programVersion == b.programVersion && a.dateText == b.dateText &&
           a.startText == b.startText && a.endText == b.endText && a.startedAt == b.startedAt &&
           a.finishedAt == b.finishedAt && a.durationSeconds == b.durationSeconds && a.complete == b.complete &&
           a.code == b.code && a.surname == b.surname && a.totals == b.totals && sameTopics(a.topics, b.topics);
}

// Each station numbers its steps across all its tests, so an edit of one test's numbers or rows may leave a gap
// before another test or a number twice: that other test then fails for the station's numbers, and keeps only its
// values in the clear, whose rows were not touched.
bool failedForTheStationsNumbers(const StoredTest& read, const StoredTest& before) {
    static const std::array<QString, 3> reasons = {QStringLiteral("номер шага станции"),
                                                   QStringLiteral("из журнала пропали последние шаги"),
                                                   QStringLiteral("перед этим тестом из журнала пропали шаги")};
    return std::any_of(reasons.begin(), reasons.end(),
                       [&](const QString& reason) { return read.problem.startsWith(reason); }) &&
           read.id == before.id && read.station == before.station && read.startedAt == before.startedAt &&
           read.complete == before.complete;
}

// The test as read is the test as it was, or it failed for the station's numbers alone.
bool keptOrNumbersFailed(const StoredTest& read, const StoredTest& before) {
    return sameTest(read, before) || failedForTheStationsNumbers(read, before);
}

template <typename Test, typename IdOf>
std::vector<const Test*> withId(const std::vector<Test>& tests, const QString& id, const IdOf& idOf) {
    std::vector<const Test*> found;
    for (const Test& test : tests) {
        if (idOf(test) == id) {
            found.push_back(&test);
        }
    }
    return found;
}

// The journal as made, and as it reads.
struct Original {
    QString folder;
    QString path; // the scratch copy each input damages
    QByteArray bytes;
    Reading reading;
    std::map<QString, SecretBytes> testKeys; // by the test's id
};

Original* original = nullptr;

const SecretPassphrase& passphrase() {
    static const SecretPassphrase held(testing::Passphrase);
    return held;
}

// Which tests the edits may have changed, by id; everything when they touched what all tests share.
struct Touched {
    QSet<QString> ids;
    bool everything = false;
    bool bytes = false; // an overwrite of the file's bytes may touch anything
};

// An edit of some tests' rows never fails the whole read, and every untouched test the journal held before reads
// back as it was: a damaged test carries its own verdict. A touched test may read in any way, since not every
// edit is damage (a surname removed is a change the conductor makes himself).
void requireUntouchedTestsKept(const Reading& reading, const Touched& touched) {
    if (touched.everything || touched.bytes) {
        return;
    }
    require(!reading.failure, "an edit of some tests' rows never fails the whole read");
    for (const StoredTest& before : original->reading.tests) {
        if (touched.ids.contains(before.id)) {
            continue;
        }
        const auto read = withId(reading.tests, before.id, [](const StoredTest& t) { return t.id; });
        require(read.size() == 1 && keptOrNumbersFailed(*read.front(), before),
                "a test whose rows were not touched reads back as before");
        const auto listed = withId(reading.listed, before.id, [](const ListedTest& t) { return t.test.id; });
        const auto listedBefore =
            withId(original->reading.listed, before.id, [](const ListedTest& t) { return t.test.id; });
        require(listed.size() == 1 && keptOrNumbersFailed(listed.front()->test, listedBefore.front()->test) &&
                    listed.front()->team == listedBefore.front()->team,
                "a test whose rows were not touched is listed as before, in its team");
        require(reading.marks.value(before.id) == original->reading.marks.value(before.id) &&
                    reading.teams.value(before.id) == original->reading.teams.value(before.id),
                "a test whose rows were not touched keeps its mark and its team");
    }
}

// ---- the edits

const QStringList Tables = {QStringLiteral("tests"), QStringLiteral("topics"), QStringLiteral("team_names"),
                            QStringLiteral("journal_keys"), QStringLiteral("journal_schema")};

// The column that names the test a row belongs to; none for the rows every test shares.
QString testColumnOf(const QString& table) {
    if (table == QLatin1String("tests")) {
        return QStringLiteral("id");
    }
    if (table == QLatin1String("topics") || table == QLatin1String("team_names")) {
        return QStringLiteral("test_id");
    }
    return {};
}

QVariant integerValue(FuzzedDataProvider& input) {
    static const std::vector<qint64> Extremes = {0,
                                                 -1,
                                                 1,
                                                 7,
                                                 8,
                                                 std::numeric_limits<std::int32_t>::max(),
                                                 qint64(std::numeric_limits<std::int32_t>::max()) + 1,
                                                 std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<qint64>::max(),
                                                 std::numeric_limits<qint64>::min()};
    if (input.ConsumeBool()) {
        return Extremes[input.ConsumeIntegralInRange<std::size_t>(0, Extremes.size() - 1)];
    }
    return input.ConsumeIntegral<qint64>();
}

// Up to LargestValue bytes from a short input: a pattern taken from it, repeated.
QByteArray bytesValue(FuzzedDataProvider& input) {
    const auto size = input.ConsumeIntegralInRange<std::size_t>(0, LargestValue);
    const std::string pattern = input.ConsumeRandomLengthString(64);
    QByteArray value;
    value.reserve(static_cast<qsizetype>(size));
    while (static_cast<std::size_t>(value.size()) < size) {
        value += pattern.empty() ? QByteArray(1, '\0') : QByteArray::fromStdString(pattern);
    }
    value.truncate(static_cast<qsizetype>(size));
    return value;
}

QVariant otherRowsValue(const testing::RawJournal& raw, const QString& table, const QString& column,
                        FuzzedDataProvider& input) {
    return raw.value(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT 1 OFFSET %3")
                         .arg(column, table)
                         .arg(input.ConsumeIntegralInRange(0, 40)));
}

int numberValue(FuzzedDataProvider& input) {
    return input.ConsumeBool() ? input.ConsumeIntegralInRange(-2, 80) : input.ConsumeIntegral<int>();
}

// What a station seals, numbers of the input's choosing, or any bytes.
QByteArray plainValue(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0: {
        questionnaire::RoleScores totals{};
        std::generate(totals.begin(), totals.end(), [&] { return numberValue(input); });
        return encodeTotals(totals);
    }
    case 1: {
        questionnaire::TopicPoints points{};
        questionnaire::StruckRows struck{};
        std::generate(points.begin(), points.end(), [&] { return numberValue(input); });
        std::generate(struck.begin(), struck.end(), [&] { return input.ConsumeBool(); });
        return encodeAnswers(points, struck);
    }
    default:
        return QByteArray::fromStdString(input.ConsumeRandomLengthString(256));
    }
}

// A value sealed with the key of the test the row belongs to, so that the reader opens it and must judge
// what it holds; any bytes for a row of no test of the journal as made.
QByteArray sealedValue(const QString& test, FuzzedDataProvider& input) {
    const auto key = original->testKeys.find(test);
    const QByteArray plain = plainValue(input);
    return key == original->testKeys.end() ? plain : encryptValue(plain, key->second);
}

QVariant chosenValue(const testing::RawJournal& raw, const QString& table, const QString& column, const QString& test,
                     FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 5)) {
    case 0:
        return QVariant(QMetaType::fromType<QByteArray>()); // NULL
    case 1:
        return integerValue(input);
    case 2:
        return bytesValue(input);
    case 3:
        return QString::fromStdString(input.ConsumeRandomLengthString(256));
    case 4:
        return sealedValue(test, input);
    default:
        return otherRowsValue(raw, table, column, input);
    }
}

QStringList columnsOf(const testing::RawJournal& raw, const QString& table) {
    QStringList columns;
    const QByteArray rows = raw.rows(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
    for (const QByteArray& row : rows.split('\n')) {
        if (!row.isEmpty()) {
            columns << QString::fromUtf8(row.chopped(1)); // without the value's closing '|'
        }
    }
    return columns;
}

// Sets a column of a row, deletes a row, or copies a row with one of its columns set, as the input chooses.
void editRow(const testing::RawJournal& raw, FuzzedDataProvider& input, Touched& touched) {
    const QString table = Tables[input.ConsumeIntegralInRange<qsizetype>(0, Tables.size() - 1)];
    const QStringList columns = columnsOf(raw, table);
    const qint64 rows = raw.value(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
    if (columns.isEmpty() || rows == 0) {
        return;
    }
    const qint64 row = raw.value(QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid LIMIT 1 OFFSET %2")
                                     .arg(table)
                                     .arg(input.ConsumeIntegralInRange<qint64>(0, rows - 1)))
                           .toLongLong();
    const QString testColumn = testColumnOf(table);
    const QString test =
        testColumn.isEmpty()
            ? QString()
            : raw.value(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = %3").arg(testColumn, table).arg(row))
                  .toString();
    if (testColumn.isEmpty()) {
        touched.everything = true;
    } else {
        touched.ids.insert(test);
    }
    const QString column = columns[input.ConsumeIntegralInRange<qsizetype>(0, columns.size() - 1)];
    const int kind = input.ConsumeIntegralInRange(0, 2);
    if (kind == 0) {
        raw.run(QStringLiteral("DELETE FROM %1 WHERE rowid = %2").arg(table).arg(row));
        return;
    }
    const QVariant value = chosenValue(raw, table, column, test, input);
    if (column == testColumn) {
        touched.ids.insert(value.toString()); // the test the row now names
    }
    if (kind == 1) {
        raw.run(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = %3").arg(table, column).arg(row), {value});
        return;
    }
    raw.run(QStringLiteral("CREATE TEMP TABLE copied AS SELECT * FROM %1 WHERE rowid = %2").arg(table).arg(row));
    raw.run(QStringLiteral("UPDATE copied SET %1 = ?").arg(column), {value});
    raw.run(QStringLiteral("INSERT INTO %1 SELECT * FROM copied").arg(table));
    raw.run(QStringLiteral("DROP TABLE copied"));
}

// Bytes overwritten at an offset past SQLite's header mostly, sometimes in it.
void overwriteBytes(QByteArray& file, FuzzedDataProvider& input) {
    const bool inHeader = input.ConsumeIntegralInRange(0, 7) == 0;
    const auto first = inHeader ? 0 : SqliteHeaderBytes;
    const auto last = inHeader ? SqliteHeaderBytes - 1 : static_cast<int>(file.size()) - 1;
    const int offset = input.ConsumeIntegralInRange(first, last);
    const std::string bytes = input.ConsumeRandomLengthString(64);
    for (std::size_t i = 0; i < bytes.size() && offset + static_cast<qsizetype>(i) < file.size(); ++i) {
        file[offset + static_cast<qsizetype>(i)] = bytes[i];
    }
}

void removeScratch(const QString& path) {
    for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        QFile::remove(file);
    }
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
            "the scratch copy of the journal is written");
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    require(file.open(QIODevice::ReadOnly), "the scratch copy of the journal is read");
    return file.readAll();
}

// ---- the journal every input starts from

void foldLog(const QString& path) {
    const testing::RawJournal raw(path);
    require(raw.problem().isEmpty() && raw.run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).isEmpty(),
            "the new journal's log folds into its file");
}

// The key of every test of the journal, opened as the reader opens them.
std::map<QString, SecretBytes> openTestKeys(const QString& path) {
    const std::unique_ptr<JournalConnection> connection = JournalConnection::openForReading(path, ReadAccess::ReadOnly);
    const StoredKeys keys = loadKeys(*connection);
    const SecretBytes secretKey = keysOrThrow(openSecretKey(keys, passphrase()));
    std::map<QString, SecretBytes> testKeys;
    JournalRows rows = connection->select(QStringLiteral("SELECT id, sealed_key FROM tests"));
    while (rows.next()) {
        SecretBytes key(TestKeyBytes);
        require(openTestKey(rows.value(1).toByteArray(), keys.publicKey, secretKey, key).has_value(),
                "every test's key of the journal as made opens");
        testKeys.emplace(rows.value(0).toString(), std::move(key));
    }
    return testKeys;
}

void makeOriginal(const QString& folder) {
    const QString path = folder + QStringLiteral("/journal.sqlite");
    createJournal(path, passphrase(), PwhashLimits::minimal());
    const QString failure = testing::writeTests(
        path,
        {{.code = "К-1", .surname = "Иванова"},
         {.code = "К-2", .surname = "Петров", .date = {2024, 3, 6}, .topics = 3, .finish = false},
         {.code = "К-3", .surname = "Сидорова", .date = {2024, 3, 7}, .totals = {12, 8, 9, 6, 7, 10, 11, 7}}},
        testing::station(), {.path = folder + QStringLiteral("/outbox.sqlite")});
    require(failure.isEmpty(), "the station's writer writes the three tests");
    {
        const std::unique_ptr<JournalReader> reader = JournalReader::open(path, passphrase());
        const std::vector<StoredTest> tests = reader->tests();
        require(tests.size() == 3, "the journal holds the three tests");
        require(TeamNames::assign(*reader, {tests.front().id}, QStringLiteral("Команда А")) == 1,
                "the first test goes into a team");
    }
    foldLog(path);
    original->bytes = readFile(path);
    removeScratch(path);
    original->path = folder + QStringLiteral("/scratch.sqlite");
    writeFile(original->path, original->bytes);
    original->reading = readJournal(original->path, passphrase());
    original->testKeys = openTestKeys(original->path);
    require(!original->reading.failure && original->reading.tests.size() == 3 && original->reading.listed.size() == 3 &&
                original->reading.teams.size() == 1,
            "the journal as made reads whole");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication application(*argc, *argv);
    static QTemporaryDir folder;
    require(folder.isValid(), "a temporary folder is made");
    static Original made;
    original = &made;
    made.folder = folder.path();
    try {
        makeOriginal(folder.path());
    } catch (const JournalError& error) {
        std::fprintf(stderr, "\n%s\n", error.reason().toUtf8().constData());
        require(false, "the journal every input starts from is made");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const QString& path = original->path;
    removeScratch(path);
    writeFile(path, original->bytes);
    Touched touched;
    const int rowEdits = input.ConsumeIntegralInRange(0, MostRowEdits);
    if (rowEdits > 0) {
        const testing::RawJournal raw(path);
        require(raw.problem().isEmpty(), "the scratch copy opens for row edits");
        for (int edit = 0; edit < rowEdits; ++edit) {
            editRow(raw, input, touched);
        }
    }
    const int overwrites = input.ConsumeIntegralInRange(0, MostByteOverwrites);
    if (overwrites > 0) {
        QByteArray file = readFile(path);
        for (int overwrite = 0; overwrite < overwrites; ++overwrite) {
            overwriteBytes(file, input);
        }
        writeFile(path, file);
        touched.bytes = true;
    }
    requireUntouchedTestsKept(readJournal(path, passphrase()), touched);
    return 0;
}
