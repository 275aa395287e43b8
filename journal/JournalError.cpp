// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalError.h"

#include <QSqlError>

namespace journal {

namespace {

// SQLite's primary result codes; the driver may hand over extended ones, whose low byte is the primary one.
enum SqliteCode {
    Error = 1,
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

// A server's SQLSTATE codes this program tells apart; the first two characters are the class.
bool inClass(const QString& code, const char* cls) {
    return code.startsWith(QLatin1String(cls));
}

// A connection that could not be made or broke: no code of the server's, or one saying it went away.
bool connectionLost(const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    return code.isEmpty() || error.type() == QSqlError::ConnectionError || inClass(code, "08") ||
           code == QLatin1String("57P01") || code == QLatin1String("57P02") || code == QLatin1String("57P03") ||
           code == QLatin1String("53300");
}

// A table or a column missing, or data or an index the server found damaged.
bool damagedOnServer(const QString& code) {
    return code == QLatin1String("42P01") || code == QLatin1String("42703") || code == QLatin1String("XX001") ||
           code == QLatin1String("XX002");
}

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
    case Error:
        // The program's statements are fixed: a table or a column they name is missing from the file.
        return QStringLiteral("файл журнала поврежден: в нем нет таблицы или столбца, которые есть в каждом журнале; "
                              "восстановите журнал из резервной копии");
    case Busy:
    case Locked:
        return QStringLiteral("журнал занят другой программой: подождите и повторите");
    case NoMemory:
        return QStringLiteral("не хватает памяти: закройте другие программы и повторите");
    case ReadOnly:
        return QStringLiteral("журнал доступен только для чтения");
    case IoError:
        return QStringLiteral("ошибка чтения или записи диска: проверьте диск и повторите");
    case Corrupt:
    case NotADatabase:
        return QStringLiteral("файл журнала поврежден или не является журналом: восстановите журнал из резервной "
                              "копии");
    case Full:
        return QStringLiteral("на диске нет места: освободите место и повторите");
    case CantOpen:
        return QStringLiteral("файл журнала не открывается: проверьте права на файл и его папку");
    default:
        return QStringLiteral("непредвиденная ошибка базы данных журнала (код SQLite %1): повторите действие, а если "
                              "ошибка повторится, восстановите журнал из резервной копии")
            .arg(error.nativeErrorCode());
    }
}

JournalError::Kind kindFor(const QSqlError& error) {
    switch (primaryCode(error)) {
    case Error:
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

QString serverReasonFor(const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    if (connectionLost(error)) {
        // The client library's words name the server, the port, the user or the database, never a
        // subject's values; its first line is what a conductor needs to mend the address or ~/.pgpass.
        const QString said = error.databaseText().section(QLatin1Char('\n'), 0, 0).trimmed();
        return said.isEmpty() ? QStringLiteral("сервер журнала недоступен")
                              : QStringLiteral("сервер журнала недоступен: %1").arg(said);
    }
    if (inClass(code, "53")) {
        return QStringLiteral("на сервере журнала нет места или памяти");
    }
    if (code == QLatin1String("42501")) {
        return QStringLiteral("у пользователя нет прав на журнал на сервере: попросите администратора сервера дать их");
    }
    if (code == QLatin1String("25006")) {
        return QStringLiteral("журнал на сервере доступен только для чтения");
    }
    if (damagedOnServer(code)) {
        return QStringLiteral("журнал на сервере поврежден: в нем нет нужной таблицы или столбца, или сервер нашел "
                              "поврежденные данные; восстановите журнал из резервной копии");
    }
    return QStringLiteral("непредвиденная ошибка сервера журнала (код SQLSTATE %1): повторите действие, а если ошибка "
                          "повторится, сообщите код администратору сервера")
        .arg(code);
}

JournalError::Kind serverKindFor(const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    if (connectionLost(error)) {
        return JournalError::Kind::Unreachable;
    }
    if (damagedOnServer(code)) {
        return JournalError::Kind::NotAJournal;
    }
    if (inClass(code, "53") || code == QLatin1String("25006")) {
        return JournalError::Kind::WriteFailed;
    }
    return JournalError::Kind::CannotOpen;
}

} // namespace journal
