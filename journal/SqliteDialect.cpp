// SPDX-License-Identifier: GPL-3.0-or-later
// A journal in an SQLite file.
#include "journal/Dialect.h"

#include "journal/JournalDatabase.h"

#include <QFile>
#include <QSqlError>

#include <algorithm>
#include <array>

namespace journal {

namespace {

using Kind = JournalError::Kind;

struct ErrorMeaning {
    int primaryCode; // SQLite's primary result code; an extended one's low byte is the primary one
    Kind kind;
    const char* reason;
};

// The program's statements are fixed: a plain error means a table or a column they name is missing.
const std::array<ErrorMeaning, 10> ErrorMeanings = {{
    {1, Kind::NotAJournal,
     "файл журнала поврежден: в нем нет таблицы или столбца, которые есть в каждом журнале; восстановите журнал "
     "из резервной копии"},
    {5, Kind::CannotOpen, "журнал занят другой программой: подождите и повторите"},
    {6, Kind::CannotOpen, "журнал занят другой программой: подождите и повторите"},
    {7, Kind::CannotOpen, "не хватает памяти: закройте другие программы и повторите"},
    {8, Kind::WriteFailed, "журнал доступен только для чтения"},
    {10, Kind::WriteFailed, "ошибка чтения или записи диска: проверьте диск и повторите"},
    {11, Kind::NotAJournal, "файл журнала поврежден или не является журналом: восстановите журнал из резервной копии"},
    {13, Kind::WriteFailed, "на диске нет места: освободите место и повторите"},
    {14, Kind::CannotOpen, "файл журнала не открывается: проверьте права на файл и его папку"},
    {26, Kind::NotAJournal, "файл журнала поврежден или не является журналом: восстановите журнал из резервной копии"},
}};

// Every object of the file's schema; an autoindex has no statement of its own.
const char* const SchemaListing = "SELECT type, name, tbl_name, coalesce(sql, '') FROM sqlite_master";

QString foldingStatement(LogFolding folding) {
    return folding == LogFolding::Full ? QStringLiteral("PRAGMA wal_checkpoint(FULL)")
                                       : QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)");
}

// The checkpoint answers (busy, pages in the log, pages of it in the file); -1 and -1 where the file keeps no
// log. Busy, or fewer pages in the file than in the log, means that a reader kept the rest in the log only.
bool foldedWhole(QSqlQuery answer) {
    return answer.next() && answer.value(0).toInt() == 0 && answer.value(1).toInt() == answer.value(2).toInt();
}

// A database in memory, gone with its connection.
class MemoryDatabase {
public:
    MemoryDatabase() : name_(nextConnectionName()), db_(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_)) {
        db_.setDatabaseName(QStringLiteral(":memory:"));
        if (!db_.open()) {
            throw sqliteDialect().errorOf(db_.lastError());
        }
    }
    ~MemoryDatabase() {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    MemoryDatabase(const MemoryDatabase&) = delete;
    MemoryDatabase& operator=(const MemoryDatabase&) = delete;
    QSqlDatabase& db() { return db_; }

private:
    QString name_;
    QSqlDatabase db_;
};

int primaryCode(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

class SqliteDialect final : public Dialect {
public:
    // Takes the write lock at once, so that a transaction never fails halfway for another writer.
    QString beginWriting() const override { return QStringLiteral("BEGIN IMMEDIATE"); }

    QString withColumnTypes(const char* statement) const override {
        return QString::fromLatin1(statement)
            .replace(QStringLiteral("{bytes}"), QStringLiteral("BLOB"))
            .replace(QStringLiteral("{moment}"), QStringLiteral("TEXT"));
    }

    // The file's writing transaction holds the only write lock already.
    void lockForUpgrade(JournalConnection&) const override {}

    void keepLog(JournalConnection& connection) const override {
        connection.run(QStringLiteral("PRAGMA journal_mode = wal"));
    }

    // The write-ahead log keeps the pages as they were before the change until a checkpoint copies the new
    // ones into the file; truncating it then leaves the old values nowhere. A program reading at that moment
    // keeps the file from getting the pages written after its reading began, and the log from being emptied.
    bool foldLog(JournalConnection& connection, LogFolding folding) const override {
        return foldedWhole(connection.run(foldingStatement(folding)));
    }

    SchemaObjects schemaObjects(JournalConnection& connection) const override {
        JournalRows rows = connection.select(QString::fromLatin1(SchemaListing));
        return listedObjects(rows);
    }

    SchemaObjects objectsMadeBy(JournalConnection&, const QStringList& statements) const override {
        MemoryDatabase memory;
        for (const QString& statement : statements) {
            runStatement(memory.db(), *this, statement);
        }
        QSqlQuery rows = runStatement(memory.db(), *this, QString::fromLatin1(SchemaListing));
        return listedObjects(rows);
    }

    std::vector<QStringList> roleObjectStatements() const override { return {}; }

    QString foreignObjectAdvice() const override {
        return QStringLiteral("выясните, кто менял файл журнала, и восстановите журнал из резервной копии");
    }

    QString changedObjectReason(const QString& object) const override {
        return QStringLiteral("файл журнала поврежден: в нем изменен или удален объект базы данных, который делает "
                              "эта программа (%1); восстановите журнал из резервной копии")
            .arg(object);
    }

    // The data version moves whenever another connection commits.
    QStringList changeMarkQueries(int) const override { return {QStringLiteral("PRAGMA data_version")}; }

    std::pair<QString, QVariantList> journalTableCount() const override {
        return {QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'journal_schema'"),
                {}};
    }

    QString textOfManyRows(const QString& column) const override {
        return QStringLiteral("CAST(%1 AS BLOB)").arg(column);
    }

    QString missingVersionReason() const override {
        return QStringLiteral("файл поврежден или не является журналом: в нем нет версии журнала; укажите файл "
                              "журнала или восстановите журнал из резервной копии");
    }

    JournalError errorOf(const QSqlError& error) const override {
        const int code = primaryCode(error);
        const auto meaning = std::find_if(ErrorMeanings.begin(), ErrorMeanings.end(),
                                          [&](const ErrorMeaning& m) { return m.primaryCode == code; });
        if (meaning == ErrorMeanings.end()) {
            return JournalError(Kind::CannotOpen,
                                QStringLiteral("непредвиденная ошибка базы данных журнала (код SQLite %1): повторите "
                                               "действие, а если ошибка повторится, восстановите журнал из резервной "
                                               "копии")
                                    .arg(error.nativeErrorCode()));
        }
        return JournalError(meaning->kind, QString::fromUtf8(meaning->reason));
    }

    // The quick check reads every page of the file: whether the failure was damage the conductor must mend
    // from a copy, or a passing one (a busy file, a full disk) that another try may not meet.
    JournalError readFailure(JournalConnection& connection, const JournalError& said) const override {
        int problems = 0;
        bool checked = true;
        try {
            QSqlQuery check = connection.run(QStringLiteral("PRAGMA quick_check"));
            while (check.next()) {
                problems += check.value(0).toString() == QLatin1String("ok") ? 0 : 1;
            }
            checked = !check.lastError().isValid();
        } catch (const JournalError&) {
            checked = false;
        }
        if (checked && problems > 0) {
            return JournalError(Kind::NotAJournal,
                                QStringLiteral("файл журнала поврежден: чтение прервала ошибка базы данных, и "
                                               "проверка целостности файла нашла в нем повреждения (%1); тесты не "
                                               "выведены, чтобы не выдать неполный список: восстановите журнал из "
                                               "резервной копии")
                                    .arg(problems));
        }
        return JournalError(said.kind(), said.reason() + (checked ? QStringLiteral("; проверка целостности файла "
                                                                                   "повреждений в нем не нашла")
                                                                  : QStringLiteral("; проверка целостности файла не "
                                                                                   "выполнилась")));
    }

    // SQLite copies the file itself, as one reading transaction sees it.
    void backUp(JournalConnection& journal, const QString& copy, const std::function<void()>&) const override {
        try {
            journal.run(QStringLiteral("VACUUM INTO ?"), {copy});
        } catch (...) {
            QFile::remove(copy);
            throw;
        }
    }

    bool mayBeAway() const override { return false; }
};

} // namespace

const Dialect& sqliteDialect() {
    static const SqliteDialect dialect;
    return dialect;
}

bool foldSqliteLog(QSqlDatabase& db, LogFolding folding) {
    return foldedWhole(runStatement(db, sqliteDialect(), foldingStatement(folding)));
}

} // namespace journal
