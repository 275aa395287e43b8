// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/Outbox.h"

#include "common/PrivateFiles.h"
#include "journal/Dialect.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalError.h"
#include "journal/Timestamp.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>

#include <atomic>
#include <tuple>
#include <type_traits>
#include <variant>

namespace journal {

namespace {

// 3 keeps the station's sequence numbers and each step's proof; 2 kept a step's values by their columns' names; 1
// kept them in order.
constexpr int OutboxVersion = 3;

// Qt keeps its connections in one registry by name, so two outboxes in the program need different
// names. The atomic counter gives outbox-1, outbox-2 and so on, even when they are made on
// different threads.
QString nextOutboxName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("outbox-%1").arg(++counter);
}

// Returned, not thrown, so that the callers' own throw ends their path. It stands for a kept value
// of the wrong form, not for a failure of SQLite.
JournalError damagedOutbox() {
    return JournalError(JournalError::Kind::NotAJournal, QStringLiteral("файл неотправленных записей поврежден"));
}

// The fold goes through the stored columns and files each field under its column's name. The order
// in the map therefore carries no meaning, and decodeRow can tell a column that is absent from one
// that is there.
template <typename Row> QCborMap encodeRow(const Row& row) {
    QCborMap map;
    std::apply([&](const auto&... columns) { ((map[QLatin1String(columns.name)] = row.*columns.field), ...); },
               storedColumnsOf<Row>());
    return map;
}

// The bytes do not say which kind of row they hold: the step number kept beside them in the table
// does, and decodeStep needs both.
QByteArray encodeStep(const SealedStep& step) {
    return std::visit([](const auto& row) { return encodeRow(row).toCborValue().toCbor(); }, step.row);
}

// The field's type chooses the one CBOR type accepted, and nothing is converted: a number kept as
// text is refused. An absent map key or a position past the array's end reads as an undefined
// value, which matches no branch and ends at the throw.
template <typename Value> Value valueOf(const QCborValue& item) {
    if constexpr (std::is_same_v<Value, int>) {
        if (item.isInteger()) {
            return static_cast<int>(item.toInteger());
        }
    } else if constexpr (std::is_same_v<Value, qint64>) {
        if (item.isInteger()) {
            return item.toInteger();
        }
    } else if constexpr (std::is_same_v<Value, QString>) {
        if (item.isString()) {
            return item.toString();
        }
    } else if (item.isByteArray()) {
        return item.toByteArray();
    }
    throw damagedOutbox();
}

// A step is kept as a map of its columns; an outbox of the first version kept an array of the same values
// in the order of columnsOf.
template <typename Row> Row decodeRow(const QCborValue& kept) {
    if (!kept.isMap() && !kept.isArray()) {
        throw damagedOutbox();
    }
    Row row;
    // Counts only for the array form. The comma fold below evaluates from left to right, so the
    // first column takes element 0, the second element 1, and so on in the order of columnsOf.
    qsizetype position = 0;
    const auto cell = [&](const char* name) {
        return kept.isMap() ? kept.toMap().value(QLatin1String(name)) : kept.toArray().at(position++);
    };
    std::apply(
        [&](const auto&... columns) {
            ((row.*columns.field = valueOf<std::remove_cvref_t<decltype(row.*columns.field)>>(cell(columns.name))),
             ...);
        },
        columnsOf(static_cast<const Row*>(nullptr)));
    // An outbox of before kept steps that nobody signed, and only self tests: they go to the journal as they were
    // made.
    if (kept.isMap()) {
        // Unlike the columns above, these may be missing: an absent one leaves the field as the
        // row was made. One that is there must still have the right type, or the outbox counts as
        // damaged.
        std::apply(
            [&](const auto&... columns) {
                ((kept.toMap().contains(QLatin1String(columns.name))
                      ? void(row.*columns.field = valueOf<std::remove_cvref_t<decltype(row.*columns.field)>>(
                                 kept.toMap().value(QLatin1String(columns.name))))
                      : void()),
                 ...);
            },
            std::tuple_cat(perspectiveColumnsOf(static_cast<const Row*>(nullptr)),
                           proofColumnsOf(static_cast<const Row*>(nullptr))));
    }
    return row;
}

// A step number other than Begun or Finished is read as a topic. The bytes are not checked here:
// decodeRow refuses what is neither a map nor an array and what lacks a required column.
SealedStep decodeStep(int step, const QByteArray& bytes) {
    const QCborValue kept = QCborValue::fromCbor(bytes);
    if (step == SealedStep::Begun) {
        return {decodeRow<BegunRow>(kept)};
    }
    if (step == SealedStep::Finished) {
        return {decodeRow<FinishedRow>(kept)};
    }
    return {decodeRow<TopicRow>(kept)};
}

} // namespace

Outbox::Outbox(QString path) : path_(std::move(path)), name_(nextOutboxName()) {}

Outbox::~Outbox() {
    close();
}

// Calling it again does nothing, as db_ is no longer valid then. The sequence numbers stay in
// memory, so a later reopening goes on from them.
void Outbox::close() {
    if (db_.isValid()) {
        // The last chance to empty the log through this connection, so it comes before the
        // database is closed.
        if (logHoldsSent_) {
            foldSentAway();
        }
        db_.close();
        // removeDatabase expects no handle to the connection to be left, so db_ lets go of it
        // first.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
}

// The log would keep the sealed steps the server has now until it is next reused. Only another program reading
// the outbox (or a failing disk) keeps it from being emptied: then the next removal and the close try again. The
// steps are the server's already, so that a failure here is not the delivery's.
void Outbox::foldSentAway() noexcept {
    try {
        // The closed case is tested first, so that no folding is tried on a closed database. The
        // flag then stays set, and close looks at it again.
        logHoldsSent_ = !db_.isOpen() || !foldSqliteLog(db_, LogFolding::Truncate);
    } catch (const JournalError&) {
        logHoldsSent_ = true;
    }
}

// Every public method that touches the file comes through here, so the outbox opens at first need.
// Readers pass false and take a false result as an empty outbox, without making a folder or a
// file.
bool Outbox::open(bool mayCreate) {
    if (db_.isOpen()) {
        return true;
    }
    if (!mayCreate && !QFileInfo::exists(path_)) {
        return false;
    }
    // What waits here holds the subjects' results: the owner's alone, as a journal's file.
    if (!belbin::makePrivateFolders(QFileInfo(path_).absolutePath())) {
        throw JournalError(JournalError::Kind::WriteFailed,
                           QStringLiteral("не удается создать папку для неотправленных записей"));
    }
    // The file is made before SQLite sees it, because SQLite would otherwise create it itself with
    // its own default permissions.
    if (!QFileInfo::exists(path_) && !belbin::createPrivateFile(path_)) {
        throw JournalError(
            JournalError::Kind::WriteFailed,
            QStringLiteral("не удается создать файл неотправленных записей %1: проверьте права на его папку")
                .arg(QDir::toNativeSeparators(path_)));
    }
    // After a failed opening the connection is closed but still registered, so the next attempt
    // uses it again instead of adding a second one under the same name.
    if (!db_.isValid()) {
        db_ = addSqliteConnection(name_);
    }
    try {
        // What is kept here exists nowhere else until the server has it: every step is on the disk before
        // the writer goes on, as in a journal's file.
        openSqliteFile(db_, path_, QStringLiteral("?mode=rwc"));
        for (const char* statement : {
                 "PRAGMA journal_mode = wal",
                 "CREATE TABLE IF NOT EXISTS outbox_schema (version INTEGER NOT NULL)",
                 "CREATE TABLE IF NOT EXISTS server_keys (location TEXT PRIMARY KEY, public_key BLOB NOT NULL)",
                 "CREATE TABLE IF NOT EXISTS outbox (number INTEGER PRIMARY KEY AUTOINCREMENT, location TEXT NOT "
                 "NULL, test_id TEXT NOT NULL, step INTEGER NOT NULL, kept_at TEXT NOT NULL, step_values BLOB NOT "
                 "NULL)",
                 "CREATE TABLE IF NOT EXISTS sequences (journal BLOB PRIMARY KEY, last INTEGER NOT NULL)",
             }) {
            runStatement(db_, sqliteDialect(), QString::fromLatin1(statement));
        }
        // max gives one row even for an empty table, with null in it: that is how a newly made
        // outbox is recognised.
        QSqlQuery version =
            runStatement(db_, sqliteDialect(), QStringLiteral("SELECT max(version) FROM outbox_schema"));
        if (!version.next() || version.value(0).isNull()) {
            runStatement(db_, sqliteDialect(), QStringLiteral("INSERT INTO outbox_schema (version) VALUES (?)"),
                         {OutboxVersion});
        } else if (version.value(0).toInt() > OutboxVersion) {
            throw JournalError(JournalError::Kind::NewerVersion,
                               QStringLiteral("файл неотправленных записей создан более новой версией программы"));
        } else if (version.value(0).toInt() < OutboxVersion) {
            // Only the version number moves up. The steps already kept stay in their old form,
            // which is why decodeRow has to go on reading arrays and maps without the newer
            // columns.
            runStatement(db_, sqliteDialect(), QStringLiteral("UPDATE outbox_schema SET version = ?"), {OutboxVersion});
        }
    } catch (...) {
        // Without this, isOpen would let the next call go on with a file whose tables or version
        // were never accepted.
        db_.close();
        throw;
    }
    return true;
}

void Outbox::keep(const JournalLocation& location, const SealedStep& step) {
    open(true);
    // The step and the sequence numbers go in together: a kept step whose number was not saved
    // could see that number given out again after a restart.
    runStatement(db_, sqliteDialect(), sqliteDialect().beginWriting());
    try {
        runStatement(
            db_, sqliteDialect(),
            QStringLiteral("INSERT INTO outbox (location, test_id, step, kept_at, step_values) VALUES (?, ?, ?, ?, ?)"),
            {location.text(), step.testId(), step.step(), isoWithOffset(QDateTime::currentDateTime()),
             encodeStep(step)});
        writeSequences();
        runStatement(db_, sqliteDialect(), QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery rollback(db_);
        // Run directly on a query, whose exec reports failure by its result, so that a failed
        // rollback does not replace the error being rethrown.
        rollback.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    // Only after the commit: when keeping fails, the numbers stay marked and the next keep or
    // saveSequences writes them.
    unsavedSequences_.clear();
}

// The disk is asked once for each journal, and later numbers come from memory. With 7 on the disk
// the calls return 8 and then 9, and the next save writes just 9. A number whose step then fails
// is skipped, not given again.
qint64 Outbox::nextSequence(const QByteArray& journal) {
    open(true);
    auto last = lastSequences_.find(journal);
    if (last == lastSequences_.end()) {
        QSqlQuery kept = runStatement(db_, sqliteDialect(),
                                      QStringLiteral("SELECT last FROM sequences WHERE journal = ?"), {journal});
        // No row means that no number was saved for this journal: it starts from 0, and the
        // increment below makes the first number 1.
        last = lastSequences_.emplace(journal, kept.next() ? kept.value(0).toLongLong() : 0).first;
    }
    unsavedSequences_.insert(journal);
    return ++last->second;
}

// With nothing new taken it returns before opening, so a needless call does not create the file.
void Outbox::saveSequences() {
    if (unsavedSequences_.empty()) {
        return;
    }
    open(true);
    writeSequences();
    unsavedSequences_.clear();
}

// Neither opens the file nor clears the set: the caller does both, and keep clears it only once
// its transaction is committed. The lookup by at finds each journal, since nextSequence fills the
// map before it marks the journal.
void Outbox::writeSequences() {
    for (const QByteArray& journal : unsavedSequences_) {
        runStatement(db_, sqliteDialect(),
                     QStringLiteral("INSERT INTO sequences (journal, last) VALUES (?, ?) ON CONFLICT (journal) DO "
                                    "UPDATE SET last = excluded.last"),
                     {journal, lastSequences_.at(journal)});
    }
}

// The row number grows with each insertion, so ordering by it gives the steps in the order they
// were kept. One damaged step among them throws, and none of the list is returned.
std::vector<Outbox::Entry> Outbox::oldest(const JournalLocation& location, int limit) {
    std::vector<Entry> entries;
    if (!open(false)) {
        return entries;
    }
    QSqlQuery rows = runStatement(
        db_, sqliteDialect(),
        QStringLiteral("SELECT number, step, step_values FROM outbox WHERE location = ? ORDER BY number LIMIT ?"),
        {location.text(), limit});
    while (rows.next()) {
        entries.push_back({rows.value(0).toLongLong(), decodeStep(rows.value(1).toInt(), rows.value(2).toByteArray())});
    }
    return entries;
}

void Outbox::remove(const std::vector<Entry>& sent) {
    if (sent.empty() || !open(false)) {
        return;
    }
    runStatement(db_, sqliteDialect(), sqliteDialect().beginWriting());
    try {
        for (const Entry& entry : sent) {
            // Deleted by number alone: AUTOINCREMENT never gives a number twice, so a number
            // removed earlier cannot hit a newer step.
            runStatement(db_, sqliteDialect(), QStringLiteral("DELETE FROM outbox WHERE number = ?"), {entry.number});
        }
        runStatement(db_, sqliteDialect(), QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery rollback(db_);
        rollback.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    // After the commit, since the deleted steps can still lie in the write-ahead log. It does not
    // throw, so the removal stands whatever comes of it.
    foldSentAway();
}

void Outbox::removeTest(const JournalLocation& location, const QString& testId) {
    if (!open(false)) {
        return;
    }
    // One file serves several journals, so the test is matched together with its location.
    runStatement(db_, sqliteDialect(), QStringLiteral("DELETE FROM outbox WHERE location = ? AND test_id = ?"),
                 {location.text(), testId});
}

qint64 Outbox::count(const JournalLocation& location) {
    if (!open(false)) {
        return 0;
    }
    QSqlQuery rows = runStatement(db_, sqliteDialect(),
                                  QStringLiteral("SELECT count(*) FROM outbox WHERE location = ?"), {location.text()});
    return rows.next() ? rows.value(0).toLongLong() : 0;
}

// Nothing is returned both when there is no file and when this location has no key; asking never
// creates the outbox.
std::optional<QByteArray> Outbox::publicKey(const JournalLocation& location) {
    if (!open(false)) {
        return std::nullopt;
    }
    QSqlQuery rows =
        runStatement(db_, sqliteDialect(), QStringLiteral("SELECT public_key FROM server_keys WHERE location = ?"),
                     {location.text()});
    if (!rows.next()) {
        return std::nullopt;
    }
    return rows.value(0).toByteArray();
}

void Outbox::keepPublicKey(const JournalLocation& location, const QByteArray& key) {
    if (publicKey(location)) {
        return;
    }
    // The lookup above may have found no file, so this opening may create it. DO NOTHING covers a
    // key that another connection put in after the lookup: the first one stays.
    open(true);
    runStatement(db_, sqliteDialect(),
                 QStringLiteral("INSERT INTO server_keys (location, public_key) VALUES (?, ?) "
                                "ON CONFLICT (location) DO NOTHING"),
                 {location.text(), key});
}

void Outbox::replacePublicKey(const JournalLocation& location, const QByteArray& key) {
    open(true);
    runStatement(db_, sqliteDialect(),
                 QStringLiteral("INSERT INTO server_keys (location, public_key) VALUES (?, ?) "
                                "ON CONFLICT (location) DO UPDATE SET public_key = excluded.public_key"),
                 {location.text(), key});
}

} // namespace journal
