// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a location: a file path, every part of a server address and its options, the texts refused with
// their reason; how a location is shown back and which locations are the same place.

#include "journal/JournalLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

using namespace journal;

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand outside the
// unnamed namespace, where QString itself is declared. Without it a failed comparison would fall
// back on the library's generic printing of the value.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// One address and the parts it must be split into. The texts are UTF-8 and hold the parts after
// percent-decoding; an empty user means the address names none.
struct Accepted {
    const char* location;
    const char* user;
    const char* host;
    // 5432 where the address gives no port.
    int port;
    const char* database;
    // Compared as a list, so order counts: the options written in the address come first, as
    // name=value, and an sslmode added by default comes last.
    QStringList options;
};

// A text that must be refused and a fragment of the reason. Only the fragment is looked for, so
// the wording around it may change, but not the fragment itself.
struct Refused {
    const char* location;
    const char* reasonPart;
};

// Two spellings and whether operator== must take them for one place.
struct Sameness {
    const char* one;
    const char* other;
    bool same;
};

} // namespace

// Checks the parts one by one, then that a server address has no file side at all.
TEST(JournalLocation, ReadsUserHostPortDatabaseAndOptionsOfAServer) {
    // Brackets around an IPv6 host are dropped, so [::1] gives ::1, and %2Fvar%2Frun%2Fpostgresql
    // becomes a socket folder in place of a host name. The scheme may be postgres or postgresql,
    // in capitals too. Rows whose host is neither local nor given an sslmode expect verify-full to
    // be added.
    const std::vector<Accepted> cases = {
        {"postgresql://db.school.local/belbin", "", "db.school.local", 5432, "belbin", {"sslmode=verify-full"}},
        {"postgresql://conductor@10.0.0.5:6543/team", "conductor", "10.0.0.5", 6543, "team", {"sslmode=verify-full"}},
        {"postgres://conductor@db/team", "conductor", "db", 5432, "team", {"sslmode=verify-full"}},
        {"POSTGRESQL://db/team", "", "db", 5432, "team", {"sslmode=verify-full"}},
        {"postgresql://[::1]:5433/team", "", "::1", 5433, "team", {}},
        {"postgresql://%D0%B8%D0%B2@localhost/%D0%B6%D1%83%D1%80%D0%BD%D0%B0%D0%BB",
         "ив",
         "localhost",
         5432,
         "журнал",
         {}},
        {"postgresql://u@%2Fvar%2Frun%2Fpostgresql:5433/team", "u", "/var/run/postgresql", 5433, "team", {}},
        {"postgresql://db/team?sslmode=require", "", "db", 5432, "team", {"sslmode=require"}},
        {"postgresql://u@db:5432/team?sslmode=verify-full&sslrootcert=/etc/ssl/root.crt&connect_timeout=10",
         "u",
         "db",
         5432,
         "team",
         {"sslmode=verify-full", "sslrootcert=/etc/ssl/root.crt", "connect_timeout=10"}},
    };
    for (const Accepted& c : cases) {
        const JournalLocation location(QString::fromUtf8(c.location));
        // The address is dereferenced below, so a row without one has to end the test here; the
        // rows after it are then not checked.
        ASSERT_TRUE(location.serverAddress().has_value()) << c.location << ": " << location.problem().toStdString();
        EXPECT_TRUE(location.usable()) << c.location;
        const ServerAddress& address = *location.serverAddress();
        EXPECT_EQ(address.user, QString::fromUtf8(c.user)) << c.location;
        EXPECT_EQ(address.host, QString::fromUtf8(c.host)) << c.location;
        EXPECT_EQ(address.port, c.port) << c.location;
        EXPECT_EQ(address.database, QString::fromUtf8(c.database)) << c.location;
        EXPECT_EQ(address.options, c.options) << c.location;
        EXPECT_FALSE(location.filePath().has_value()) << c.location;
        EXPECT_TRUE(location.files().isEmpty()) << c.location;
        // Shown as written: percent-escapes stay encoded, and neither the default port nor the
        // added sslmode appears.
        EXPECT_EQ(location.shown(), QString::fromUtf8(c.location));
        // No server is started for this test, so the answer must not depend on whether one can be
        // reached.
        EXPECT_FALSE(location.missing()) << c.location;
    }
}

// A server across the network is reached only through TLS with its certificate checked against its name, unless
// the address says how itself; the server's own machine keeps the client library's default.
TEST(JournalLocation, AServerAcrossTheNetworkIsReachedThroughVerifiedTls) {
    const std::vector<std::pair<const char*, QStringList>> cases = {
        {"postgresql://localhost/team", {}},
        {"postgresql://LocalHost:5433/team", {}},
        {"postgresql://127.0.0.1/team", {}},
        {"postgresql://[::1]/team", {}},
        {"postgresql://%2Fvar%2Frun%2Fpostgresql/team", {}},
        {"postgresql://db.example.org/team", {"sslmode=verify-full"}},
        {"postgresql://192.168.1.20/team", {"sslmode=verify-full"}},
        {"postgresql://127.0.0.2/team", {"sslmode=verify-full"}},
        {"postgresql://db.example.org/team?sslrootcert=/etc/ssl/school-ca.pem",
         {"sslrootcert=/etc/ssl/school-ca.pem", "sslmode=verify-full"}},
        {"postgresql://db.example.org/team?sslmode=require", {"sslmode=require"}},
        {"postgresql://db.example.org/team?sslmode=disable", {"sslmode=disable"}},
        {"postgresql://localhost/team?sslmode=verify-full", {"sslmode=verify-full"}},
    };
    for (const auto& [text, options] : cases) {
        const JournalLocation location(QString::fromUtf8(text));
        ASSERT_TRUE(location.serverAddress().has_value()) << text << ": " << location.problem().toStdString();
        // The whole list is compared, so an empty one proves that nothing was added for a local
        // server.
        EXPECT_EQ(location.serverAddress()->options, options) << text;
        // The address is kept and shown as it was given.
        EXPECT_EQ(location.text(), QString::fromUtf8(text));
    }
}

TEST(JournalLocation, RefusesPasswordsMissingPartsAndOptionsThatCouldBreakTheConnectionLine) {
    // A colon after the user is enough to be refused, even with an empty password behind it. Port
    // 0 is a readable number and gets a reason about the port, while 99999, above 65535, is
    // reported as a malformed address. In sslmode=require%20host=evil the escape decodes to a
    // space, which would begin a second setting in a connection line of name=value pairs.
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
        {"postgresql://%2Fvar%2Frun%20x/team", "записан неверно"},
        {"", "не указано"},
        {"   ", "не указано"},
    };
    for (const Refused& c : cases) {
        const JournalLocation location(QString::fromUtf8(c.location));
        EXPECT_FALSE(location.usable()) << c.location;
        EXPECT_FALSE(location.serverAddress().has_value()) << c.location;
        EXPECT_FALSE(location.filePath().has_value()) << c.location;
        // Opening it tells why; nobody is offered a new journal there.
        EXPECT_FALSE(location.missing()) << c.location;
        EXPECT_TRUE(location.problem().contains(QString::fromUtf8(c.reasonPart)))
            << c.location << ": " << location.problem().toStdString();
        // Neither the refusal nor the location shown in a message repeats the password it found.
        EXPECT_FALSE(location.problem().contains(QStringLiteral("secret"))) << c.location;
        // The text given does contain the password in some rows, so shown() cannot simply return
        // it as it does for an accepted address.
        EXPECT_FALSE(location.shown().contains(QStringLiteral("secret")))
            << c.location << ": " << location.shown().toStdString();
    }
}

TEST(JournalLocation, AnyOtherTextIsAFilePath) {
    for (const char* path : {"/srv/journal.sqlite", "journal.sqlite", "C:/journal.sqlite", "postgresql.sqlite",
                             "./postgresql://x/y", "file:///srv/journal.sqlite", "журнал 2024.sqlite"}) {
        const JournalLocation location(QString::fromUtf8(path));
        EXPECT_TRUE(location.usable()) << path;
        // An empty optional equals no string, so this also checks that there is a path.
        EXPECT_EQ(location.filePath(), QString::fromUtf8(path));
        EXPECT_FALSE(location.serverAddress().has_value()) << path;
        EXPECT_EQ(location.files(), QStringList{QString::fromUtf8(path)});
        EXPECT_EQ(location.shown(), QDir::toNativeSeparators(QString::fromUtf8(path)));
        // No file there.
        EXPECT_TRUE(location.missing()) << path;
    }
    const QTemporaryDir folder;
    QFile journal(folder.filePath(QStringLiteral("journal.sqlite")));
    // Opening for writing creates the file with no bytes in it, which is enough: missing() asks
    // whether a file is there, not whether it holds a journal.
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.close();
    EXPECT_FALSE(JournalLocation(journal.fileName()).missing());
    // A folder is no journal's file.
    EXPECT_TRUE(JournalLocation(folder.path()).missing());
}

TEST(JournalLocation, SamePlaceIsEqualWhateverTheSpelling) {
    const QString here = QDir::currentPath();
    // Defaults are filled in before comparing, so DB:5432 equals db, and a written verify-full
    // equals none on a network host. User, port, database and a differing sslmode all tell places
    // apart. The last pair is refused for its passwords, and two refused texts must not become
    // equal just because neither has an address.
    const std::vector<Sameness> cases = {
        {"journal.sqlite", "./journal.sqlite", true},
        {"journal.sqlite", "sub/../journal.sqlite", true},
        {"/srv/journal.sqlite", "/srv/other.sqlite", false},
        {"postgresql://db/team", "postgres://db/team", true},
        {"postgresql://db/team", "postgresql://DB:5432/team", true},
        {"postgresql://db/team", "postgresql://db:5433/team", false},
        {"postgresql://db/team", "postgresql://u@db/team", false},
        {"postgresql://db/team", "postgresql://db/other", false},
        {"postgresql://db/team", "postgresql://db/team?sslmode=require", false},
        {"postgresql://db/team", "postgresql://db/team?sslmode=verify-full", true},
        {"postgresql://%2Fvar%2Frun%2Fpostgresql/team", "postgresql://localhost/team", false},
        {"postgresql://db/team", "db/team", false},
        {"postgresql://u:secret@db/team", "postgresql://u:other@db/team", false},
    };
    for (const Sameness& c : cases) {
        EXPECT_EQ(JournalLocation(QString::fromUtf8(c.one)) == JournalLocation(QString::fromUtf8(c.other)), c.same)
            << c.one << " / " << c.other;
    }
    // A relative path is taken from the current folder, read at run time because the test may be
    // started anywhere.
    EXPECT_TRUE(JournalLocation(QStringLiteral("journal.sqlite")) == JournalLocation(here + "/journal.sqlite"));
    // anchored() writes that folder into the text itself, so the result no longer depends on the
    // current folder.
    EXPECT_EQ(JournalLocation(QStringLiteral("journal.sqlite")).anchored().text(), here + "/journal.sqlite");
}
