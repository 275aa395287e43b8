// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The teams a conductor puts tests into: several tests, one team name. A name is a personal value like the
// code and the surname, so it is encrypted with its test's own key, which only the journal's secret key
// opens: the names are read and written through an open JournalReader. Every failure is a JournalError.

#include <QHash>
#include <QString>

#include <QStringList>
#include <QVariantList>
#include <optional>

namespace journal {

class JournalReader;
class SecretBytes;

class TeamNames {
public:
    // Puts the tests with these ids into the team, in one transaction; an empty (or blank) name takes them out
    // of their team, with its entry in the audit. Ids of tests no longer in the journal are passed over. Returns how
    // many tests changed.
    static int assign(JournalReader& reader, const QStringList& ids, const QString& team);

    // The team of every test that has one, by the test's id; a name that does not open (its test's key or the name
    // itself damaged) is left out, so that it never hides the other tests.
    static QHash<QString, QString> read(JournalReader& reader);
    // The teams of those of these tests that have one.
    static QHash<QString, QString> read(JournalReader& reader, const QStringList& ids);
    // The team of every test that has one, still sealed, by the test's id: for a reader that opens each test's
    // key anyway, and then the team with it.
    static QHash<QString, QByteArray> readSealed(JournalReader& reader);
    // A team's name sealed with its test's key, opened; nothing when it does not open (damaged).
    static std::optional<QString> open(const QByteArray& sealed, const SecretBytes& testKey);

private:
    static QHash<QString, QString> read(JournalReader& reader, const QString& where, const QVariantList& values);
};

} // namespace journal
