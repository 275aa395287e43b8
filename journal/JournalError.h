// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <stdexcept>

class QSqlError;

namespace journal {

// Why a journal could not be used. The texts are Russian and never carry a code, a surname or an answer.
class JournalError : public std::runtime_error {
public:
    enum class Kind {
        NoJournal,       // nothing at the location
        AlreadyExists,   // init found a file there
        CannotOpen,      // no access, a missing folder, a locked or unreadable file
        NotAJournal,     // a damaged file or a file that is not a journal
        NewerVersion,    // made by a newer program: refused and left unwritten
        WrongPassphrase, // the passphrase does not open the journal's key
        WriteFailed,     // a write or a transaction failed
        BadLocation,     // the location cannot be a journal's (a server address written wrong)
        Unreachable,     // the server does not answer, or the connection broke
    };

    JournalError(Kind kind, const QString& reason);

    Kind kind() const { return kind_; }
    const QString& reason() const { return reason_; }

private:
    Kind kind_;
    QString reason_;
};

// A reason a person can read for an error of an SQLite file, from SQLite's result code.
QString reasonFor(const QSqlError& error);
// The kind of failure an error of the database means for a journal that was being opened.
JournalError::Kind kindFor(const QSqlError& error);
// The same for the errors of a PostgreSQL server, told by their SQLSTATE codes.
QString serverReasonFor(const QSqlError& error);
JournalError::Kind serverKindFor(const QSqlError& error);

} // namespace journal
