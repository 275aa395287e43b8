#include "JournalError.h"

#include <QSqlError>

namespace journal {

namespace {

// SQLite's primary result codes; the driver may hand over extended ones, whose low byte is the primary one.
enum SqliteCode {
    Busy = 5,
    Locked = 6,
    NoMemory = 7,
    ReadOnly = 8,
    IoError = 10,
    Corrupt = 11,
    Full = 13,
    CantOpen = 14,
    NotADatabase = 26,
};

int primaryCode(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

} // namespace

JournalError::JournalError(Kind kind, const QString& reason)
    : std::runtime_error(reason.toStdString()), kind_(kind), reason_(reason) {}

QString reasonFor(const QSqlError& error) {
    switch (primaryCode(error)) {
    case Busy:
    case Locked:
        return QStringLiteral("журнал занят другой программой");
    case NoMemory:
        return QStringLiteral("не хватает памяти");
    case ReadOnly:
        return QStringLiteral("журнал доступен только для чтения");
    case IoError:
        return QStringLiteral("ошибка чтения или записи диска");
    case Corrupt:
    case NotADatabase:
        return QStringLiteral("файл журнала поврежден или не является журналом");
    case Full:
        return QStringLiteral("на диске нет места");
    case CantOpen:
        return QStringLiteral("файл журнала не открывается");
    default:
        return QStringLiteral("ошибка базы данных (код %1)").arg(error.nativeErrorCode());
    }
}

JournalError::Kind kindFor(const QSqlError& error) {
    switch (primaryCode(error)) {
    case Corrupt:
    case NotADatabase:
        return JournalError::Kind::NotAJournal;
    case ReadOnly:
    case IoError:
    case Full:
        return JournalError::Kind::WriteFailed;
    default:
        return JournalError::Kind::CannotOpen;
    }
}

} // namespace journal
