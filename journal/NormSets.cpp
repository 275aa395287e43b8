// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/NormSets.h"

#include "journal/AuditLog.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalError.h"
#include "journal/JournalReader.h"
#include "journal/SealedStep.h"
#include "journal/Timestamp.h"

namespace journal {

namespace {

// The columns every read of a set takes, in this order; a journal older than the kinds of norms has only sets of
// self tests.
const QString SetColumns = QStringLiteral("name, created_at, from_date, to_date, station, group_size, upper_cut, "
                                          "lower_cut, is_default, sealed_key, team, ranks, kind");

QString readColumns(JournalReader& reader) {
    static const QString olderColumns =
        QString(SetColumns).replace(QStringLiteral(", kind"), QStringLiteral(", 'self'"));
    return reader.schemaVersion() < FirstVersionWithObservers ? olderColumns : SetColumns;
}

const QString& kindText(questionnaire::Perspective kind) {
    return kind == questionnaire::Perspective::Observer ? ObserverKind : SelfKind;
}

JournalError damagedSet(const QString& name) {
    return JournalError(JournalError::Kind::NotAJournal,
                        QStringLiteral("набор норм «%1» поврежден и не открывается ключом журнала: удалите его "
                                       "(norms delete) и создайте заново или восстановите журнал из резервной копии")
                            .arg(name));
}

void refuseUnwritable(const JournalConnection& connection) {
    if (!connection.writable()) {
        throw JournalError(JournalError::Kind::WriteFailed,
                           QStringLiteral("нормы не изменить: %1").arg(connection.readOnlyReason()));
    }
}

QVariant dateValue(const std::optional<QDate>& date) {
    return date ? QVariant(date->toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
}

std::optional<QDate> dateOf(const QVariant& value) {
    if (value.isNull()) {
        return std::nullopt;
    }
    return QDate::fromString(value.toString(), Qt::ISODate);
}

NormSetEntry entryOf(const JournalRows& rows) {
    NormSetEntry entry;
    entry.name = rows.value(0).toString();
    entry.createdAt = parseIsoWithOffset(rows.value(1).toString());
    entry.origin.from = dateOf(rows.value(2));
    entry.origin.to = dateOf(rows.value(3));
    entry.origin.station = rows.value(4).toString();
    entry.groupSize = rows.value(5).toInt();
    entry.upperCut = rows.value(6).toInt();
    entry.lowerCut = rows.value(7).toInt();
    entry.isDefault = rows.value(8).toInt() == 1;
    entry.origin.kind = rows.value(12).toString() == ObserverKind ? questionnaire::Perspective::Observer
                                                                  : questionnaire::Perspective::Self;
    return entry;
}

// What the audit says of a set: its name (the conductor's own, kept in the clear) and, for one made of tests, how
// many; never its team, which is sealed.
QString setDetails(const NormSetEntry& entry) {
    const QString named = QStringLiteral("набор норм «%1»").arg(entry.name);
    return entry.groupSize > 0 ? QStringLiteral("%1; тестов: %2").arg(named).arg(entry.groupSize)
                               : QStringLiteral("%1; ранги из файла").arg(named);
}

QString setDetails(const QString& name) {
    return QStringLiteral("набор норм «%1»").arg(name);
}

} // namespace

NormSets::Creation NormSets::create(JournalReader& reader, const NormSetEntry& entry, const QByteArray& ranks) {
    JournalConnection& connection = *reader.connection_;
    refuseUnwritable(connection);
    Creation creation = Creation::Created;
    connection.inTransaction([&] {
        JournalRows taken =
            connection.select(QStringLiteral("SELECT count(*) FROM norm_sets WHERE name = ?"), {entry.name});
        JournalRows any = connection.select(QStringLiteral("SELECT count(*) FROM norm_sets WHERE kind = ?"),
                                            {kindText(entry.origin.kind)});
        if (!taken.next() || taken.value(0).toInt() > 0) {
            creation = Creation::NameTaken;
            return;
        }
        const bool first = !any.next() || any.value(0).toInt() == 0;
        const SecretBytes key = makeTestKey();
        const QVariant team = entry.origin.team.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray))
                                                          : QVariant(encryptValue(entry.origin.team.toUtf8(), key));
        connection.run(
            QStringLiteral("INSERT INTO norm_sets (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(SetColumns),
            {entry.name, isoWithOffset(QDateTime::currentDateTime()), dateValue(entry.origin.from),
             dateValue(entry.origin.to),
             entry.origin.station.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(entry.origin.station),
             entry.groupSize, entry.upperCut, entry.lowerCut, first ? 1 : 0, sealTestKey(key, reader.publicKey_), team,
             encryptValue(ranks, key), kindText(entry.origin.kind)});
        AuditLog::append(connection, AuditSigner::of(reader), audit::CreateNormSet, setDetails(entry));
    });
    return creation;
}

std::vector<NormSetEntry> NormSets::list(JournalReader& reader) {
    std::vector<NormSetEntry> entries;
    if (reader.schemaVersion() < FirstVersionWithNormSets) {
        return entries;
    }
    JournalRows rows =
        reader.connection_->select(QStringLiteral("SELECT %1 FROM norm_sets ORDER BY name").arg(readColumns(reader)));
    SecretBytes room(TestKeyBytes);
    while (rows.next()) {
        NormSetEntry entry = entryOf(rows);
        // A team that does not open shows as none: the set itself says so when it is read.
        if (!rows.value(10).isNull()) {
            const OpenedTestKey key =
                openTestKey(rows.value(9).toByteArray(), reader.publicKey_, reader.secretKey_, room);
            const std::optional<QByteArray> team =
                key ? decryptValue(rows.value(10).toByteArray(), *key) : std::nullopt;
            entry.origin.team = team ? QString::fromUtf8(*team) : QString();
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool NormSets::makeDefault(JournalReader& reader, const QString& name) {
    JournalConnection& connection = *reader.connection_;
    refuseUnwritable(connection);
    bool found = false;
    connection.inTransaction([&] {
        found = connection.run(QStringLiteral("UPDATE norm_sets SET is_default = 1 WHERE name = ?"), {name})
                    .numRowsAffected() > 0;
        if (found) {
            connection.run(QStringLiteral("UPDATE norm_sets SET is_default = 0 WHERE name <> ? AND kind = "
                                          "(SELECT kind FROM norm_sets WHERE name = ?)"),
                           {name, name});
            AuditLog::append(connection, AuditSigner::of(reader), audit::DefaultNormSet, setDetails(name));
        }
    });
    return found;
}

bool NormSets::remove(JournalReader& reader, const QString& name) {
    JournalConnection& connection = *reader.connection_;
    refuseUnwritable(connection);
    bool found = false;
    connection.inTransaction([&] {
        found = connection.run(QStringLiteral("DELETE FROM norm_sets WHERE name = ?"), {name}).numRowsAffected() > 0;
        if (found) {
            AuditLog::append(connection, AuditSigner::of(reader), audit::DeleteNormSet, setDetails(name));
        }
    });
    return found;
}

std::optional<StoredNormSet> NormSets::read(JournalReader& reader, const QString& name) {
    return readWhere(reader, QStringLiteral("name = ?"), {name});
}

std::optional<StoredNormSet> NormSets::readDefault(JournalReader& reader, questionnaire::Perspective kind) {
    if (reader.schemaVersion() < FirstVersionWithObservers) {
        return kind == questionnaire::Perspective::Self ? readWhere(reader, QStringLiteral("is_default = 1"), {})
                                                        : std::nullopt;
    }
    return readWhere(reader, QStringLiteral("is_default = 1 AND kind = ?"), {kindText(kind)});
}

std::optional<StoredNormSet> NormSets::readWhere(JournalReader& reader, const QString& where,
                                                 const QVariantList& values) {
    if (reader.schemaVersion() < FirstVersionWithNormSets) {
        return std::nullopt;
    }
    JournalRows rows = reader.connection_->select(
        QStringLiteral("SELECT %1 FROM norm_sets WHERE %2 ORDER BY name").arg(readColumns(reader), where), values);
    if (!rows.next()) {
        return std::nullopt;
    }
    StoredNormSet set{entryOf(rows), {}};
    SecretBytes room(TestKeyBytes);
    const OpenedTestKey key = openTestKey(rows.value(9).toByteArray(), reader.publicKey_, reader.secretKey_, room);
    if (!key) {
        throw damagedSet(set.entry.name);
    }
    std::optional<QByteArray> ranks = decryptValue(rows.value(11).toByteArray(), *key);
    std::optional<QByteArray> team = rows.value(10).isNull() ? std::optional<QByteArray>(QByteArray())
                                                             : decryptValue(rows.value(10).toByteArray(), *key);
    if (!ranks || !team) {
        throw damagedSet(set.entry.name);
    }
    set.ranks = std::move(*ranks);
    set.entry.origin.team = QString::fromUtf8(*team);
    return set;
}

} // namespace journal
