// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalBackup.h"

#include "journal/Dialect.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalError.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <array>

namespace journal {

namespace {

// The tables of a journal with rows, in the order their foreign keys allow inserting them; the schema's
// version is written by the new file's own tables.
constexpr std::array CopiedTables = {"journal_keys", "tests", "topics",        "team_names",
                                     "stations",     "audit", "removed_steps", "norm_sets"};

void copyRows(JournalConnection& from, JournalConnection& to, const QString& table) {
    // A row the source cannot give stops the copy, so that no backup is quietly shorter than its journal.
    JournalRows rows = from.select(QStringLiteral("SELECT * FROM %1").arg(table));
    const QSqlRecord record = rows.record();
    QStringList columns;
    QStringList marks;
    for (int i = 0; i < record.count(); ++i) {
        columns << record.fieldName(i);
        marks << QStringLiteral("?");
    }
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QLatin1Char(',')), marks.join(','));
    while (rows.next()) {
        QVariantList values;
        values.reserve(record.count());
        for (int i = 0; i < record.count(); ++i) {
            values << rows.value(i);
        }
        to.run(insert, values);
    }
}

} // namespace

void copyJournal(const JournalLocation& location, const QString& copy) {
    const std::unique_ptr<JournalConnection> journal = JournalConnection::openExisting(location);
    const auto copyRowByRow = [&] {
        JournalConnection::create(copy, [&](JournalConnection& file) {
            for (const char* table : CopiedTables) {
                copyRows(*journal, file, QString::fromLatin1(table));
            }
        });
    };
    journal->dialect().backUp(*journal, copy, copyRowByRow);
}

} // namespace journal
