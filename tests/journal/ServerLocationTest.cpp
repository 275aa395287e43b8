// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a server location: every part, the options passed on, and the texts refused with their reason.

#include "journal/JournalLocation.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

using namespace journal;

// Runs tables of location texts through parseServerLocation() and isServerLocation(), row by row.
// An accepted row must give an address with every field as listed and an empty problem; a refused
// row must give no address and a problem that holds the listed words. The texts are UTF-8
// literals, so each goes through QString::fromUtf8() first. GoogleTest finds this overload by the
// argument's type and prints readable text when a comparison fails.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

struct Accepted {
    const char* location;
    const char* user;
    const char* host;
    int port;
    const char* database;
    // Whole name=value texts in the order of the query, since the lists are compared element by
    // element.
    QStringList options;
};

struct Refused {
    const char* location;
    // Only a fragment of the message, so the wording around it may change without touching the
    // table.
    const char* reasonPart;
};

} // namespace

// The rows also fix that an upper-case scheme is accepted, that the brackets of an IPv6 host are
// dropped ([::1] gives ::1), and that user and database are percent-decoded as UTF-8: %D0%B8%D0%B2
// gives ив.
TEST(ServerLocation, ReadsUserHostPortDatabaseAndOptions) {
    const std::vector<Accepted> cases = {
        {"postgresql://db.school.local/belbin", "", "db.school.local", 5432, "belbin", {}},
        {"postgresql://conductor@10.0.0.5:6543/team", "conductor", "10.0.0.5", 6543, "team", {}},
        {"postgres://conductor@db/team", "conductor", "db", 5432, "team", {}},
        {"POSTGRESQL://db/team", "", "db", 5432, "team", {}},
        {"postgresql://[::1]:5433/team", "", "::1", 5433, "team", {}},
        {"postgresql://%D0%B8%D0%B2@db/%D0%B6%D1%83%D1%80%D0%BD%D0%B0%D0%BB", "ив", "db", 5432, "журнал", {}},
        {"postgresql://db/team?sslmode=require", "", "db", 5432, "team", {"sslmode=require"}},
        {"postgresql://u@db:5432/team?sslmode=verify-full&sslrootcert=/etc/ssl/root.crt&connect_timeout=10",
         "u",
         "db",
         5432,
         "team",
         {"sslmode=verify-full", "sslrootcert=/etc/ssl/root.crt", "connect_timeout=10"}},
    };
    for (const Accepted& c : cases) {
        const ParsedServerAddress parsed = parseServerLocation(QString::fromUtf8(c.location));
        // Must stop the test here: the lines below dereference the address, which is undefined for
        // an empty optional.
        ASSERT_TRUE(parsed.address.has_value()) << c.location << ": " << parsed.problem.toStdString();
        EXPECT_TRUE(parsed.problem.isEmpty()) << c.location;
        EXPECT_EQ(parsed.address->user, QString::fromUtf8(c.user)) << c.location;
        EXPECT_EQ(parsed.address->host, QString::fromUtf8(c.host)) << c.location;
        EXPECT_EQ(parsed.address->port, c.port) << c.location;
        EXPECT_EQ(parsed.address->database, QString::fromUtf8(c.database)) << c.location;
        EXPECT_EQ(parsed.address->options, c.options) << c.location;
        EXPECT_TRUE(isServerLocation(QString::fromUtf8(c.location))) << c.location;
    }
}

// An empty password (conductor:@) still counts as one. In sslmode=require%20host=evil the %20
// stands for a space, which in libpq's space-separated connection string would start a second
// setting, host=evil. Port 99999 is above the TCP limit of 65535.
TEST(ServerLocation, RefusesPasswordsMissingPartsAndOptionsThatCouldBreakTheConnectionLine) {
    const std::vector<Refused> cases = {
        {"postgresql://conductor:secret@db/team", "пароль"},
        {"postgresql://conductor:@db/team", "пароль"},
        {"postgresql://:secret@db/team", "пароль"},
        {"postgresql://db/team?password=secret", "пароль"},
        {"postgresql://db/team?sslmode=require&password=secret", "пароль"},
        {"postgresql://db", "имя базы данных"},
        {"postgresql://db/", "имя базы данных"},
        {"postgresql://db/team/extra", "имя базы данных"},
        {"postgresql:///team", "нет имени сервера"},
        {"postgresql://db:0/team", "порт"},
        {"postgresql://db:99999/team", "неверно"},
        {"postgresql://db:port/team", "неверно"},
        {"postgresql://db/team?host=other", "неизвестный параметр"},
        {"postgresql://db/team?dbname=other", "неизвестный параметр"},
        {"postgresql://db/team?nosuch=1", "неизвестный параметр"},
        {"postgresql://db/team?sslmode=require%20host=evil", "записано неверно"},
        {"postgresql://db/team?sslmode=a;b", "записано неверно"},
        {"postgresql://db/team?sslmode=", "записано неверно"},
        {"postgresql://db/team#part", "лишняя часть"},
        {"/srv/journal.sqlite", "postgresql://"},
    };
    for (const Refused& c : cases) {
        const ParsedServerAddress parsed = parseServerLocation(QString::fromUtf8(c.location));
        EXPECT_FALSE(parsed.address.has_value()) << c.location;
        EXPECT_TRUE(parsed.problem.contains(QString::fromUtf8(c.reasonPart)))
            << c.location << ": " << parsed.problem.toStdString();
        // The refusal never repeats the password it found.
        EXPECT_FALSE(parsed.problem.contains(QStringLiteral("secret"))) << c.location;
    }
}

TEST(ServerLocation, FilePathsAreNoServerLocations) {
    for (const char* path : {"/srv/journal.sqlite", "journal.sqlite", "C:/journal.sqlite", "postgresql.sqlite",
                             "./postgresql://x/y", "file:///srv/journal.sqlite"}) {
        EXPECT_FALSE(isServerLocation(QString::fromUtf8(path))) << path;
    }
}
