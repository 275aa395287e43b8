// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalDatabase.h"

#include "common/PrivateFiles.h"
#include "journal/Dialect.h"
#include "journal/JournalLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QStorageInfo>
#include <QUrl>

#include <atomic>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace journal {

namespace {

using Kind = JournalError::Kind;

struct Migration {
    int version;
    std::vector<const char*> statements;
};

// Forward only: each step turns a journal of version - 1 into one of version. Never change a step that has
// shipped; add a new one. The statements are the same for both engines but for their column types, which
// the dialect gives (Dialect::withColumnTypes). A table added, or a column a station writes, gets its rights on a
// server in ServerRoles.cpp.
const std::vector<Migration>& migrations() {
    static const std::vector<Migration> steps = {
        {1,
         {
             "CREATE TABLE journal_schema (version INTEGER NOT NULL)",
             "CREATE TABLE journal_keys ("
             " id INTEGER PRIMARY KEY CHECK (id = 1),"
             " public_key {bytes} NOT NULL,"
             " encrypted_secret_key {bytes} NOT NULL,"
             " nonce {bytes} NOT NULL,"
             " salt {bytes} NOT NULL,"
             " opslimit INTEGER NOT NULL,"
             " memlimit INTEGER NOT NULL,"
             " created_at TEXT NOT NULL)",
             "CREATE TABLE tests ("
             " id TEXT PRIMARY KEY,"
             " station TEXT NOT NULL,"
             " program_version TEXT NOT NULL,"
             " date_text TEXT NOT NULL,"
             " start_text TEXT NOT NULL,"
             " started_at {moment} NOT NULL,"
             " sealed_key {bytes} NOT NULL,"
             " code {bytes} NOT NULL,"
             " surname {bytes},"
             " end_text TEXT,"
             " finished_at {moment},"
             " duration_s INTEGER,"
             " totals {bytes},"
             " complete INTEGER NOT NULL DEFAULT 0 CHECK (complete IN (0, 1)))",
             "CREATE TABLE topics ("
             " test_id TEXT NOT NULL REFERENCES tests(id) ON DELETE CASCADE,"
             " topic INTEGER NOT NULL CHECK (topic BETWEEN 1 AND 7),"
             " answered_at {moment} NOT NULL,"
             " answers {bytes} NOT NULL,"
             " PRIMARY KEY (test_id, topic))",
         }},
        // The conductor's lists and date filters read the tests in order of their start.
        {2, {"CREATE INDEX tests_by_start ON tests (started_at, id)"}},
        // The team a conductor gives a test, sealed with the test's own key.
        {3,
         {"CREATE TABLE team_names ("
          " test_id TEXT PRIMARY KEY REFERENCES tests(id) ON DELETE CASCADE,"
          " team {bytes} NOT NULL)"}},
        // Trust: every step a station writes is signed with its own key and numbered in its own sequence; the
        // stations ask to be approved, and the conductor's decisions, acceptances and actions are signed with the
        // key the passphrase gives. A test kept before is accepted at the upgrade, or stays unsigned.
        {4,
         {"CREATE TABLE stations ("
          " id TEXT PRIMARY KEY,"
          " name TEXT NOT NULL,"
          " public_key {bytes},"
          " requested_at {moment} NOT NULL,"
          " decision TEXT CHECK (decision IN ('approved', 'revoked')),"
          " decided_at {moment},"
          " last_valid_sequence INTEGER,"
          " decision_signature {bytes})",
          "CREATE TABLE audit ("
          " entry INTEGER PRIMARY KEY CHECK (entry >= 1),"
          " at {moment} NOT NULL,"
          " action TEXT NOT NULL,"
          " details TEXT NOT NULL,"
          " signature {bytes} NOT NULL)",
          "ALTER TABLE tests ADD COLUMN station_id TEXT", "ALTER TABLE tests ADD COLUMN begin_sequence INTEGER",
          "ALTER TABLE tests ADD COLUMN begin_signature {bytes}",
          "ALTER TABLE tests ADD COLUMN finish_sequence INTEGER",
          "ALTER TABLE tests ADD COLUMN finish_signature {bytes}", "ALTER TABLE tests ADD COLUMN accepted_at {moment}",
          "ALTER TABLE tests ADD COLUMN acceptance_signature {bytes}",
          "ALTER TABLE topics ADD COLUMN station_sequence INTEGER", "ALTER TABLE topics ADD COLUMN signature {bytes}",
          // The sequence numbers of the steps the conductor deleted with their tests, so that a reader tells them
          // from steps dropped behind the program's back.
          "CREATE TABLE removed_steps ("
          " station_id TEXT NOT NULL,"
          " first_sequence INTEGER NOT NULL,"
          " last_sequence INTEGER NOT NULL,"
          " CHECK (first_sequence <= last_sequence))"}},
        // The conductor's frozen norm sets, each named once: what a list shows in the clear, the team it was made
        // of and its ranks sealed with a key of its own, which only the journal's secret key opens.
        {5,
         {"CREATE TABLE norm_sets ("
          " name TEXT PRIMARY KEY,"
          " created_at {moment} NOT NULL,"
          " from_date TEXT,"
          " to_date TEXT,"
          " station TEXT,"
          " group_size INTEGER NOT NULL CHECK (group_size >= 0),"
          " upper_cut INTEGER NOT NULL CHECK (upper_cut BETWEEN 0 AND 100),"
          " lower_cut INTEGER NOT NULL CHECK (lower_cut BETWEEN 0 AND upper_cut),"
          " is_default INTEGER NOT NULL DEFAULT 0 CHECK (is_default IN (0, 1)),"
          " sealed_key {bytes} NOT NULL,"
          " team {bytes},"
          " ranks {bytes} NOT NULL)"}},
        // An observer's assessment of a colleague beside the self tests: its kind in the clear, the assessed
        // person's code sealed like the observer's own. Both are signed with the test's beginning.
        {6,
         {"ALTER TABLE tests ADD COLUMN kind TEXT NOT NULL DEFAULT 'self' CHECK (kind IN ('self', 'observer'))",
          "ALTER TABLE tests ADD COLUMN subject_code {bytes}",
          // Observers give other points than people give themselves: their norms are their own.
          "ALTER TABLE norm_sets ADD COLUMN kind TEXT NOT NULL DEFAULT 'self' CHECK (kind IN ('self', 'observer'))"}},
        // Invitations to take a test in a browser: only a hash of each token; the codes sealed for the conductor with
        // a key of the invitation's own, which the token and, once opened, the browser's session open too, so that a
        // web server reads them without the journal's secret key and nothing is kept in the clear. The web server
        // keeps the session's binding and the test's progress here, so that any of its processes continues it.
        {7,
         {"CREATE TABLE invitations ("
          " id INTEGER PRIMARY KEY CHECK (id >= 1),"
          " token_hash {bytes} NOT NULL UNIQUE,"
          " kind TEXT NOT NULL CHECK (kind IN ('self', 'observer')),"
          " sealed_key {bytes} NOT NULL,"
          " token_key {bytes} NOT NULL,"
          " code {bytes} NOT NULL,"
          " subject_code {bytes},"
          " created_at {moment} NOT NULL,"
          " expires_at {moment} NOT NULL,"
          " state TEXT NOT NULL DEFAULT 'new' CHECK (state IN ('new', 'in_progress', 'done', 'withdrawn')),"
          " next_topic INTEGER CHECK (next_topic BETWEEN 1 AND 8),"
          " test_id TEXT,"
          " session_hash {bytes} UNIQUE,"
          " csrf_hash {bytes},"
          " session_key {bytes},"
          " test_key {bytes},"
          " last_step_hash {bytes},"
          // In UTC, so that the moments compare as texts: how many sessions are going on is read from them.
          " active_at {moment})",
          // The web server's steps take their numbers here, in the step's own transaction, so that processes that
          // share one station's key never give one number twice.
          "CREATE TABLE station_sequences ("
          " station_id TEXT PRIMARY KEY,"
          " last_sequence INTEGER NOT NULL CHECK (last_sequence >= 0))"}},
    };
    return steps;
}

// The statements that make the tables of a journal of that version, with the engine's column types.
QStringList statementsUpTo(int version, const Dialect& dialect) {
    QStringList statements;
    for (const Migration& step : migrations()) {
        if (step.version > version) {
            break;
        }
        for (const char* statement : step.statements) {
            statements << dialect.withColumnTypes(statement);
        }
    }
    return statements;
}

// What a message calls an object of the database: its kind and its name, which anyone who could change the
// journal chose, shown only as printable characters and not too long.
QString shownObject(const SchemaObject& object) {
    static const std::vector<std::pair<const char*, const char*>> kinds = {
        {"table", "таблица"},
        {"index", "индекс"},
        {"constraint", "ограничение"},
        {"trigger", "триггер"},
        {"view", "представление"},
        {"rule", "правило"},
        {"function", "функция"},
        {"policy", "политика доступа"},
        {"sequence", "последовательность"},
    };
    const auto kind =
        std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return object.type == QLatin1String(k.first); });
    constexpr qsizetype LongestShownName = 64;
    QString name = object.name.left(LongestShownName);
    for (QChar& c : name) {
        c = c.isPrint() ? c : QLatin1Char('?');
    }
    if (object.name.size() > LongestShownName) {
        name += QStringLiteral("…");
    }
    return QStringLiteral("%1 «%2»").arg(
        kind != kinds.end() ? QString::fromUtf8(kind->second) : QStringLiteral("объект"), name);
}

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Without an answer in this many seconds a server counts as unreachable; a station then keeps its steps in
// its outbox rather than wait. The location may set other values.
constexpr int ConnectTimeoutSeconds = 3;
constexpr int UnacknowledgedMilliseconds = 5000;

QStringList connectOptions(const ServerAddress& address) {
    QStringList options = address.options;
    if (!address.hasOption(QStringLiteral("connect_timeout"))) {
        options << QStringLiteral("connect_timeout=%1").arg(ConnectTimeoutSeconds);
    }
    // A network that goes away in the middle of a statement ends it too, instead of leaving it hanging.
    if (!address.hasOption(QStringLiteral("tcp_user_timeout"))) {
        options << QStringLiteral("tcp_user_timeout=%1").arg(UnacknowledgedMilliseconds);
    }
    if (!address.hasOption(QStringLiteral("keepalives_idle"))) {
        options << QStringLiteral("keepalives_idle=5") << QStringLiteral("keepalives_interval=2")
                << QStringLiteral("keepalives_count=2");
    }
    return options;
}

bool execute(QSqlQuery& query, const QString& sql, const QVariantList& values) {
    query.setForwardOnly(true);
    if (values.isEmpty()) {
        // The server prepares only queries and changes of rows, not BEGIN, COMMIT or CREATE.
        return query.exec(sql);
    }
    if (!query.prepare(sql)) {
        return false;
    }
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    return query.exec();
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

void refuseMissingFile(const QString& location) {
    const QFileInfo info(location);
    if (info.isDir()) {
        throw JournalError(Kind::NoJournal,
                           QStringLiteral("по пути %1 папка, а не файл журнала: укажите сам файл журнала (например %2)")
                               .arg(shown(location), shown(QDir(location).filePath(QStringLiteral("journal.sqlite")))));
    }
    if (!info.isFile()) {
        throw JournalError(Kind::NoJournal,
                           QStringLiteral("по пути %1 журнала нет: проверьте путь или создайте журнал командой "
                                          "VELTJournal init")
                               .arg(shown(location)));
    }
}

void refuseUnusable(const JournalLocation& location) {
    if (!location.usable()) {
        throw JournalError(Kind::BadLocation, location.problem());
    }
}

// Why the file at path cannot be written by this user, or nothing when it can. SQLite needs the folder too,
// for the write-ahead log and its index.
QString unwritableReason(const QString& path) {
    const QFileInfo file(path);
    if (QStorageInfo(file.absolutePath()).isReadOnly()) {
        return QStringLiteral("носитель журнала подключен только для чтения");
    }
    if (!file.isWritable() || !QFileInfo(file.absolutePath()).isWritable()) {
        return QStringLiteral("у этого пользователя нет права записи в файл журнала или в его папку");
    }
    return {};
}

// What the statements make in the journal at place, worked out once in the process for each place and list of
// statements and kept: it is the same for every connection, and working it out is most of the cost of opening one,
// which the list of tests does on each core.
SchemaObjects objectsMadeOnce(JournalConnection& connection, const Dialect& dialect, const QString& place,
                              const QStringList& statements) {
    static std::mutex mutex;
    static std::map<std::pair<QString, QStringList>, SchemaObjects> made;
    auto key = std::make_pair(place, statements);
    {
        const std::lock_guard lock(mutex);
        if (const auto found = made.find(key); found != made.end()) {
            return found->second;
        }
    }
    SchemaObjects objects = dialect.objectsMadeBy(connection, statements);
    const std::lock_guard lock(mutex);
    made.emplace(std::move(key), objects);
    return objects;
}

} // namespace

QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("journal-%1").arg(++counter);
}

QString plainDefinition(const QString& definition) {
    const QString words = definition.simplified();
    QString plain;
    plain.reserve(words.size());
    for (qsizetype i = 0; i < words.size(); ++i) {
        const bool parts =
            i > 0 && i + 1 < words.size() && isWordCharacter(words[i - 1]) && isWordCharacter(words[i + 1]);
        if (words[i] != QLatin1Char(' ') || parts) {
            plain += words[i];
        }
    }
    return plain;
}

void refuseOccupiedPath(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) {
        throw JournalError(Kind::AlreadyExists,
                           QStringLiteral("по пути %1 уже есть папка: журнал не создан; укажите путь к новому файлу "
                                          "журнала в ней (например %2)")
                               .arg(shown(path), shown(QDir(path).filePath(QStringLiteral("journal.sqlite")))));
    }
    if (info.exists() || info.isSymLink()) {
        throw JournalError(Kind::AlreadyExists,
                           QStringLiteral("по пути %1 уже есть файл: журнал не создан и файл не тронут; укажите "
                                          "другой путь")
                               .arg(shown(path)));
    }
}

QSqlQuery runStatement(QSqlDatabase& db, const Dialect& dialect, const QString& sql, const QVariantList& values) {
    QSqlQuery query(db);
    if (!execute(query, sql, values)) {
        throw dialect.errorOf(query.lastError());
    }
    return query;
}

QSqlDatabase addSqliteConnection(const QString& name) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    if (!db.isValid()) {
        throw JournalError(Kind::CannotOpen, QStringLiteral("у Qt нет драйвера SQLite, которым читается файл журнала: "
                                                            "установите пакет libqt6sql6-sqlite"));
    }
    // Through a URI with mode=rw SQLite never makes a file that is not there (say, removed meanwhile).
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    return db;
}

void openSqliteFile(QSqlDatabase& db, const QString& path, const QString& uriOptions) {
    db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                       uriOptions);
    if (!db.open()) {
        throw sqliteDialect().errorOf(db.lastError());
    }
    // A crash or a power cut loses no committed step; deleted rows leave no readable trace in the file.
    for (const char* pragma : {"PRAGMA busy_timeout = 5000", "PRAGMA foreign_keys = ON", "PRAGMA synchronous = FULL",
                               "PRAGMA secure_delete = ON"}) {
        runStatement(db, sqliteDialect(), QString::fromLatin1(pragma));
    }
}

bool JournalRows::next() {
    if (query_.next()) {
        return true;
    }
    // The end of the rows, or a row that could not be read: only the error tells them apart.
    if (query_.lastError().isValid()) {
        throw connection_->readFailure(query_.lastError());
    }
    return false;
}

JournalConnection::JournalConnection(const JournalLocation& location)
    : name_(nextConnectionName()), location_(location), path_(location.filePath().value_or(QString())),
      dialect_(&location.dialect()) {}

JournalConnection::~JournalConnection() {
    kept_.clear();
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

std::unique_ptr<JournalConnection> JournalConnection::openExisting(const JournalLocation& location) {
    refuseUnusable(location);
    std::unique_ptr<JournalConnection> connection;
    if (location.serverAddress()) {
        connection = openServerJournal(location);
    } else {
        refuseMissingFile(*location.filePath());
        connection.reset(new JournalConnection(location));
        connection->openFile(FileOpening::Existing);
    }
    // An older journal is left exactly as it is, its file's header too, until the conductor upgrades it.
    if (connection->version() == SchemaVersion) {
        connection->prepareForChanges();
    }
    return connection;
}

std::unique_ptr<JournalConnection> JournalConnection::openForReading(const JournalLocation& location,
                                                                     ReadAccess access) {
    refuseUnusable(location);
    const bool onlyReading = access == ReadAccess::ReadOnly;
    const QString onlyReadingReason = QStringLiteral("журнал открыт только для чтения");
    if (location.serverAddress()) {
        std::unique_ptr<JournalConnection> connection = openServerJournal(location);
        connection->readOnlyReason_ = onlyReading ? onlyReadingReason : connection->serverRefusesChanges();
        if (!connection->writable()) {
            // The server itself then refuses any change this connection might attempt.
            connection->run(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
        }
        return connection;
    }
    const QString& path = *location.filePath();
    refuseMissingFile(path);
    std::unique_ptr<JournalConnection> connection(new JournalConnection(location));
    const QString unwritable = unwritableReason(path);
    connection->readOnlyReason_ = !unwritable.isEmpty() ? unwritable : onlyReading ? onlyReadingReason : QString();
    // A file that can be written is opened as usual, only reading when told so: a connection that merely
    // reads would leave the log and its index behind, which a writing one removes when it closes.
    connection->openFile(!unwritable.isEmpty() ? FileOpening::ReadOnly
                         : onlyReading         ? FileOpening::QueryOnly
                                               : FileOpening::Existing);
    return connection;
}

std::unique_ptr<JournalConnection> JournalConnection::openServerJournal(const JournalLocation& location) {
    std::unique_ptr<JournalConnection> connection(new JournalConnection(location));
    connection->openServer();
    connection->refuseServerWithoutJournal();
    connection->refuseNewerVersion();
    connection->refuseForeignObjects();
    return connection;
}

void JournalConnection::refuseServerWithoutJournal() {
    if (holdsJournal()) {
        return;
    }
    if (holdsAnyTable()) {
        throw JournalError(Kind::NotAJournal,
                           QStringLiteral("в базе данных на сервере нет журнала, но есть другие таблицы: укажите "
                                          "в адресе базу данных журнала"));
    }
    throw JournalError(Kind::NoJournal, QStringLiteral("в базе данных на сервере нет журнала: проверьте адрес или "
                                                       "создайте журнал командой VELTJournal init"));
}

QString JournalConnection::serverRefusesChanges() {
    JournalRows rights = select(QStringLiteral(
        "SELECT current_setting('transaction_read_only') = 'on', has_table_privilege('tests', 'DELETE') AND "
        "has_table_privilege('tests', 'UPDATE') AND has_table_privilege('journal_keys', 'UPDATE')"));
    if (!rights.next()) {
        return QStringLiteral("сервер журнала не сказал, можно ли менять журнал");
    }
    if (rights.value(0).toBool()) {
        return QStringLiteral("сервер журнала принимает только чтение");
    }
    if (!rights.value(1).toBool()) {
        return QStringLiteral("у пользователя сервера нет права изменять журнал");
    }
    return {};
}

std::unique_ptr<JournalConnection> JournalConnection::create(const JournalLocation& location,
                                                             const std::function<void(JournalConnection&)>& fill) {
    refuseUnusable(location);
    if (location.serverAddress()) {
        std::unique_ptr<JournalConnection> connection(new JournalConnection(location));
        connection->openServer();
        if (connection->holdsAnyTable()) {
            throw JournalError(
                Kind::AlreadyExists,
                connection->holdsJournal()
                    ? QStringLiteral("в базе данных на сервере уже есть журнал")
                    : QStringLiteral("база данных на сервере не пуста: укажите в адресе пустую базу данных"));
        }
        // The server's transactions take in the tables too: a failed creation leaves the database empty.
        connection->inTransaction([&] {
            connection->createTables();
            fill(*connection);
        });
        return connection;
    }
    const QString& path = *location.filePath();
    refuseOccupiedPath(path);
    const QFileInfo info(path);
    // The results are the conductor's alone whatever the umask: the folders made for them 0700, the file 0600
    // before SQLite opens it, which gives its -wal and -shm files the same mode.
    if (!belbin::makePrivateFolders(info.absolutePath())) {
        throw JournalError(Kind::CannotOpen,
                           QStringLiteral("не удается создать папку %1 для журнала: проверьте права на папку над ней")
                               .arg(shown(info.absolutePath())));
    }
    if (!belbin::createPrivateFile(path)) {
        throw JournalError(Kind::CannotOpen,
                           QStringLiteral("не удается создать файл журнала %1: проверьте права на папку %2")
                               .arg(shown(path), shown(info.absolutePath())));
    }
    std::unique_ptr<JournalConnection> connection(new JournalConnection(location));
    try {
        connection->openFile(FileOpening::Create);
        connection->inTransaction([&] {
            connection->createTables();
            fill(*connection);
        });
    } catch (...) {
        // A journal is either complete or not there.
        connection.reset();
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QFile::remove(path + suffix);
        }
        throw;
    }
    return connection;
}

void JournalConnection::createTables() {
    for (const QString& statement : statementsUpTo(SchemaVersion, *dialect_)) {
        run(statement);
    }
    run(QStringLiteral("INSERT INTO journal_schema (version) VALUES (?)"), {SchemaVersion});
}

void JournalConnection::openFile(FileOpening opening) {
    db_ = addSqliteConnection(name_);
    connectFile(opening);
    if (opening != FileOpening::Create) {
        // Nothing may be written before the file is known to be a journal this program can keep.
        if (!holdsJournal()) {
            throw JournalError(Kind::NotAJournal,
                               QStringLiteral("файл %1 поврежден или не является журналом: укажите файл журнала или "
                                              "восстановите журнал из резервной копии")
                                   .arg(shown(path_)));
        }
        refuseNewerVersion();
        refuseForeignObjects();
    }
}

void JournalConnection::connectFile(FileOpening opening) {
    openSqliteFile(db_, path_, fileOptions(opening));
    if (opening == FileOpening::QueryOnly) {
        run(QStringLiteral("PRAGMA query_only = ON"));
    }
    if (opening == FileOpening::QueryOnly || opening == FileOpening::ReadOnly) {
        // A list is read on one such connection per core, each page of the file once: SQLite's usual cache of
        // 2 MiB a connection would hold pages never read again, and twenty of them most of what a window keeps of
        // a hundred thousand tests. The tables' inner pages fit in half a mebibyte.
        run(QStringLiteral("PRAGMA cache_size = -512"));
    }
}

QString JournalConnection::fileOptions(FileOpening opening) {
    immutable_ = false;
    switch (opening) {
    case FileOpening::Create:
        return QStringLiteral("?mode=rwc");
    case FileOpening::Existing:
    case FileOpening::QueryOnly:
        return QStringLiteral("?mode=rw");
    case FileOpening::ReadOnly:
        break;
    }
    // SQLite reads a file in write-ahead-log mode through the log's index (-shm), which a reader that cannot
    // write cannot make. Without an index, and with no log holding anything, the file alone is the whole
    // journal, and SQLite is told to read it alone, without locks (immutable); should a station begin writing
    // meanwhile, the connection is opened again once the index is there (reopenIfLogAppeared).
    if (QFileInfo::exists(path_ + QStringLiteral("-shm"))) {
        return QStringLiteral("?mode=ro");
    }
    const QFileInfo log(path_ + QStringLiteral("-wal"));
    if (log.exists() && log.size() > 0) {
        throw JournalError(Kind::CannotOpen,
                           QStringLiteral("журнал только для чтения не дописан: его последние записи лежат в файле "
                                          "%1, а без права записи SQLite их не читает; скопируйте журнал вместе с "
                                          "этим файлом туда, где можно писать, и откройте копию")
                               .arg(shown(log.filePath())));
    }
    immutable_ = true;
    return QStringLiteral("?mode=ro&immutable=1");
}

void JournalConnection::reopenIfLogAppeared() {
    if (!immutable_ || !QFileInfo::exists(path_ + QStringLiteral("-shm"))) {
        return;
    }
    db_.close();
    connectFile(FileOpening::ReadOnly);
}

void JournalConnection::openServer() {
    const ServerAddress& address = *location_.serverAddress();
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    if (!db_.isValid()) {
        throw JournalError(Kind::CannotOpen, QStringLiteral("у Qt нет драйвера PostgreSQL, которым читается журнал на "
                                                            "сервере: установите пакет libqt6sql6-psql"));
    }
    db_.setHostName(address.host);
    db_.setPort(address.port);
    db_.setDatabaseName(address.database);
    db_.setUserName(address.user);
    // No password: the client library reads the user's ~/.pgpass or the file PGPASSFILE names.
    db_.setConnectOptions(connectOptions(address).join(QLatin1Char(';')));
    if (!db_.open()) {
        throw errorOf(db_.lastError());
    }
}

bool JournalConnection::holdsJournal() {
    const auto [query, values] = dialect_->journalTableCount();
    JournalRows tables = select(query, values);
    return tables.next() && tables.value(0).toInt() == 1;
}

bool JournalConnection::holdsAnyTable() {
    JournalRows tables =
        select(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema()"));
    return !tables.next() || tables.value(0).toInt() > 0;
}

int JournalConnection::storedVersion() {
    const auto notAJournal = [&] { return JournalError(Kind::NotAJournal, dialect_->missingVersionReason()); };
    JournalRows version = select(QStringLiteral("SELECT version FROM journal_schema"));
    if (!version.next()) {
        throw notAJournal();
    }
    bool ok = false;
    const int value = version.value(0).toInt(&ok);
    if (!ok || value < 1 || version.next()) {
        throw notAJournal();
    }
    return value;
}

void JournalConnection::refuseNewerVersion() {
    const int version = storedVersion();
    if (version > SchemaVersion) {
        throw JournalError(Kind::NewerVersion,
                           QStringLiteral("журнал создан более новой версией программы (версия журнала %1, "
                                          "эта программа знает версии до %2): откройте его программой новее")
                               .arg(version)
                               .arg(SchemaVersion));
    }
}

// The journal's database must hold exactly what the creation and the upgrades of its version make: a trigger
// or a rule planted in it could keep a deleted test or bring a removed surname back, and a view could show other
// rows than the tables hold. What is expected is made afresh from the same statements, never written twice.
void JournalConnection::refuseForeignObjects() {
    const QStringList made = statementsUpTo(storedVersion(), *dialect_);
    SchemaObjects expected = objectsMadeOnce(*this, *dialect_, location_.text(), made);
    const SchemaObjects found = dialect_->schemaObjects(*this);
    if (found == expected) {
        return;
    }
    // A journal given its roles holds their objects too, those of one of the roles' versions, and then nothing else.
    const bool givenRoles = std::any_of(
        found.begin(), found.end(), [](const SchemaObject& object) { return object.type == QLatin1String("policy"); });
    if (givenRoles) {
        const std::vector<QStringList> roleSets = dialect_->roleObjectStatements();
        for (std::size_t newness = 0; newness < roleSets.size(); ++newness) {
            SchemaObjects withRoles = objectsMadeOnce(*this, *dialect_, location_.text(), made + roleSets[newness]);
            if (found == withRoles) {
                return;
            }
            // What differs is told from today's roles.
            if (newness == 0) {
                expected = std::move(withRoles);
            }
        }
    }
    for (const SchemaObject& object : found) {
        const bool made = std::any_of(expected.begin(), expected.end(), [&](const SchemaObject& ours) {
            return ours.type == object.type && ours.name == object.name;
        });
        if (!made) {
            throw JournalError(Kind::NotAJournal,
                               QStringLiteral("в журнале есть чужие объекты базы данных (%1): их сделала не эта "
                                              "программа, а они могут менять записанное, в том числе возвращать "
                                              "удаленные тесты и фамилии; журнал не прочитан и не изменен: %2")
                                   .arg(shownObject(object), dialect_->foreignObjectAdvice()));
        }
    }
    std::vector<SchemaObject> differing;
    std::set_symmetric_difference(found.begin(), found.end(), expected.begin(), expected.end(),
                                  std::back_inserter(differing));
    throw JournalError(Kind::NotAJournal, dialect_->changedObjectReason(shownObject(differing.front())));
}

int JournalConnection::version() {
    return storedVersion();
}

void JournalConnection::prepareForChanges() {
    dialect_->keepLog(*this);
}

bool JournalConnection::upgrade(const std::function<void(int earlierVersion)>& complete) {
    if (storedVersion() == SchemaVersion) {
        return false;
    }
    bool upgraded = false;
    inTransaction([&] {
        // Read again under the write lock: another program may have upgraded the journal meanwhile.
        dialect_->lockForUpgrade(*this);
        const int earlier = storedVersion();
        if (earlier == SchemaVersion) {
            return;
        }
        const QStringList made = statementsUpTo(earlier, *dialect_);
        for (const QString& statement : statementsUpTo(SchemaVersion, *dialect_).mid(made.size())) {
            run(statement);
        }
        run(QStringLiteral("UPDATE journal_schema SET version = ?"), {SchemaVersion});
        complete(earlier);
        upgraded = true;
    });
    return upgraded;
}

void JournalConnection::inTransaction(const std::function<void()>& body) {
    run(dialect_->beginWriting());
    try {
        body();
        run(QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery rollback(db_);
        rollback.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

JournalConnection::KeptStatements::KeptStatements(JournalConnection& connection) : connection_(connection) {
    connection_.keeping_ = true;
}

JournalConnection::KeptStatements::~KeptStatements() {
    connection_.keeping_ = false;
    for (QSqlQuery& statement : connection_.kept_) {
        statement.finish();
    }
}

QSqlQuery& JournalConnection::keptStatement(const QString& sql) {
    auto kept = kept_.find(sql);
    if (kept == kept_.end()) {
        QSqlQuery query(db_);
        query.setForwardOnly(true);
        if (!query.prepare(sql)) {
            throw errorOf(query.lastError());
        }
        kept = kept_.emplace(sql, std::move(query));
    }
    return *kept;
}

namespace {

// The caller reads a kept statement's rows through a handle that shares them, which is what copying one makes.
QSqlQuery sharedHandle(const QSqlQuery& kept) {
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return kept;
    QT_WARNING_POP
}

} // namespace

QSqlQuery JournalConnection::run(const QString& sql, const QVariantList& values) {
    if (!keeping_ || values.isEmpty()) {
        return runStatement(db_, *dialect_, sql, values);
    }
    QSqlQuery& query = keptStatement(sql);
    for (qsizetype index = 0; index < values.size(); ++index) {
        query.bindValue(static_cast<int>(index), values.at(index));
    }
    if (!query.exec()) {
        throw errorOf(query.lastError());
    }
    return sharedHandle(query);
}

QSqlQuery JournalConnection::runNamed(const QString& sql, const std::vector<std::pair<QString, QVariant>>& values) {
    QSqlQuery fresh(db_);
    QSqlQuery& query = keeping_ ? keptStatement(sql) : fresh;
    bool done = true;
    if (!keeping_) {
        query.setForwardOnly(true);
        done = query.prepare(sql);
    }
    if (done) {
        for (const auto& [name, value] : values) {
            query.bindValue(name, value);
        }
        done = query.exec();
    }
    if (!done) {
        throw errorOf(query.lastError());
    }
    return keeping_ ? sharedHandle(query) : std::move(fresh);
}

JournalRows JournalConnection::select(const QString& sql, const QVariantList& values) {
    reopenIfLogAppeared();
    QSqlQuery query(db_);
    if (!execute(query, sql, values)) {
        throw readFailure(query.lastError());
    }
    return JournalRows(std::move(query), *this);
}

JournalError JournalConnection::readFailure(const QSqlError& error) {
    return dialect_->readFailure(*this, errorOf(error));
}

QVariant JournalConnection::driverHandle() const {
    return db_.driver() != nullptr ? db_.driver()->handle() : QVariant();
}

JournalError JournalConnection::errorOf(const QSqlError& error) const {
    return dialect_->errorOf(error);
}

QString placeholders(qsizetype count) {
    QStringList marks;
    marks.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        marks.append(QStringLiteral("?"));
    }
    return marks.join(QLatin1Char(','));
}

QVariantList idValues(const QStringList& ids) {
    return QVariantList(ids.begin(), ids.end());
}

} // namespace journal
