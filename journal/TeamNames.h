// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The teams a conductor puts tests into: several tests, one team name. A name is a personal value like the
// code and the surname, so it is encrypted with its test's own key, which only the journal's secret key
// opens: the names are read and written through an open JournalReader. Every failure is a JournalError.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace journal {

class JournalReader;

class TeamNames {
public:
    // Puts the tests with these ids into the team, in one transaction; an empty (or blank) name takes them out
    // of their team. Ids of tests no longer in the journal are passed over. Returns how many tests changed.
    static int assign(JournalReader& reader, const QStringList& ids, const QString& team);

    // The team of every test that has one, by the test's id; a name that does not open (its test's key or the name
    // itself damaged) is left out, so that it never hides the other tests.
    static QHash<QString, QString> read(JournalReader& reader);
    // The teams of those of these tests that have one.
    static QHash<QString, QString> read(JournalReader& reader, const QStringList& ids);

private:
    static QHash<QString, QString> read(JournalReader& reader, const QString& where, const QVariantList& values);
};

} // namespace journal
