// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace journal {

class Dialect;

// A journal on a server: postgresql://[user@]host[:port]/dbname[?option=value&...]. There is no password in
// it: the client library finds one in the user's ~/.pgpass or the file PGPASSFILE names. The host may be the
// folder of the server's Unix socket, percent-encoded as the client library writes it: postgresql://%2Frun%2Fpg/db.
struct ServerAddress {
    QString user; // empty: the client library's default, the login name
    QString host;
    int port = 5432;
    QString database;
    // "sslmode=require", passed to the client library as they are, in the given order; then sslmode=verify-full for
    // a server across the network when the address names no sslmode itself.
    QStringList options;

    // Whether an option of that name is among the options.
    bool hasOption(const QString& key) const;
};

// Where the journal is, read once from the text a person gave: a file path, or the address of a database on
// a PostgreSQL server (postgresql:// or postgres://). Only journal/ looks inside; the programs ask it what they
// need. A text that names no usable place still makes a location, which says why (problem()) and which every
// opening refuses with that reason, so that a station can tell it at each result:
//   JournalLocation("/srv/journal.sqlite")           a file, usable
//   JournalLocation("postgresql://db.school/team")   a server's database, usable
//   JournalLocation("postgresql://u:secret@db/team") a server's, refused: the password belongs in ~/.pgpass
class JournalLocation {
public:
    // Made from what a person typed, read from a setting or given on a command line.
    JournalLocation(const QString& text); // NOLINT(google-explicit-constructor): every text names a place

    bool usable() const { return problem_.isEmpty(); }
    // Why the text names no place a journal can be, in Russian; empty when usable.
    const QString& problem() const { return problem_; }
    // The text as it was given, to be kept in a setting or the outbox (a usable one never holds a password).
    const QString& text() const { return text_; }
    // The text for a message: a file's path in the system's own form, a server's address without a password.
    QString shown() const;
    // The same place written so that it means the same from any working folder: a file's absolute path.
    JournalLocation anchored() const;

    // Whether no journal is there for certain: no file at the path. A server says itself whether its database
    // holds one once it is asked, and opening a text that names no place says why, so neither is missing.
    bool missing() const;
    // The files the journal keeps (the file, its write-ahead log and the log's index), which nothing else may
    // overwrite; none for a journal on a server.
    QStringList files() const;

    // How the journal's engine speaks: every difference between a file and a server lives there.
    const Dialect& dialect() const;

    // The file, or the server's address, of a usable location; nothing otherwise.
    const std::optional<QString>& filePath() const { return filePath_; }
    const std::optional<ServerAddress>& serverAddress() const { return serverAddress_; }

    // The same place: the same file, or the same database of the same server with the same options.
    bool operator==(const JournalLocation& other) const { return identity() == other.identity(); }

private:
    QString identity() const;

    QString text_;
    QString problem_;
    std::optional<QString> filePath_;
    std::optional<ServerAddress> serverAddress_;
    bool onServer_ = false;
};

// Where the station and the conductor's program look for the journal, in this order: the environment
// variable VELT_JOURNAL, the station's setting of it (common/SettingsKeys.h), the file journal.sqlite in the
// program's data folder.
JournalLocation resolveJournalLocation();

// The location found, and whether somebody chose it (VELT_JOURNAL or the setting) rather than it being the
// default: a chosen journal that is missing is a mistake to tell about, a missing default one is a station
// nobody set up.
struct JournalChoice {
    JournalLocation location;
    bool chosen = false;
};
JournalChoice chooseJournalLocation();

// The program's data folder is computed here rather than taken from the running application's names, so
// that the station and the conductor's program (another application) find the same file.
QString defaultJournalPath();

// Where a station keeps what it could not yet send to its server: outbox.sqlite beside the default journal.
QString defaultOutboxPath();

inline constexpr const char* LocationVariable = "VELT_JOURNAL";

} // namespace journal
