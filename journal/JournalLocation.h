// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace journal {

// Where the station and the conductor's program look for the journal, in this order: the environment
// variable VELT_JOURNAL, the station's setting of it (common/SettingsKeys.h), the file journal.sqlite in the program's
// data folder. A location is either a file path or the address of a database on a PostgreSQL server (see
// ServerAddress).
QString resolveJournalLocation();

// The location found, and whether somebody chose it (VELT_JOURNAL or the setting) rather than it being the
// default: a chosen journal that is missing is a mistake to tell about, a missing default one is a station
// nobody set up.
struct JournalChoice {
    QString location;
    bool chosen = false;
};
JournalChoice chooseJournalLocation();

// The program's data folder is computed here rather than taken from the running application's names, so
// that the station and the conductor's program (another application) find the same file.
QString defaultJournalPath();

// Where a station keeps what it could not yet send to its server: outbox.sqlite beside the default journal.
QString defaultOutboxPath();

inline constexpr const char* LocationVariable = "VELT_JOURNAL";

// A journal on a server: postgresql://[user@]host[:port]/dbname[?option=value&...]. There is no password in
// it: the client library finds one in the user's ~/.pgpass or the file PGPASSFILE names.
struct ServerAddress {
    QString user; // empty: the client library's default, the login name
    QString host;
    int port = 5432;
    QString database;
    QStringList options; // "sslmode=require", passed to the client library as they are, in the given order
};

struct ParsedServerAddress {
    std::optional<ServerAddress> address;
    QString problem; // why the text is no usable address, in Russian; empty when address is set
};

// Whether the location names a server (postgresql:// or postgres://) rather than a file.
bool isServerLocation(const QString& location);
// Reads a server location; a password in it, an unknown option or a missing part is refused with a reason.
ParsedServerAddress parseServerLocation(const QString& location);

} // namespace journal
