// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/core/AuditMemory.h"

#include "common/SettingsKeys.h"

#include <QSettings>

#include <utility>
#include <vector>

namespace conductor {

namespace {

// Keeps one audit head per journal in the settings and holds each freshly read audit against it.
// check first wants the audit intact in itself, then asks missingSince about the remembered head,
// and stores the new head only when both hold. remember and remembered are the two halves of one
// text format, the entry number, a blank and the hash in hex, so they must change together.
// Separately, auditActionName turns action keys into Russian names for display.
QString headKey(const QByteArray& journalId) {
    return settings::AuditHeadsGroup + QLatin1Char('/') + QString::fromLatin1(journalId.toHex());
}

} // namespace

journal::AuditReading AuditMemory::check(journal::JournalReader& reader) {
    journal::AuditReading reading = journal::AuditLog::read(reader);
    // An audit broken in itself returns before anything is stored, so the head remembered earlier
    // stays the measure for later checks.
    if (!reading.intact()) {
        return reading;
    }
    const QByteArray id = journal::AuditSigner::of(reader).journalId();
    reading.problem = journal::AuditLog::missingSince(reading, remembered(id));
    if (!reading.intact()) {
        // The trouble is placed just past the last entry still present: a head at entry 7 gives 8.
        reading.brokenEntry = reading.head.entry + 1;
        return reading;
    }
    // This has to come after the comparison. Storing a shortened audit's head first would lower
    // the mark, and the loss would go unnoticed from then on.
    remember(id, reading.head);
    return reading;
}

void AuditMemory::remember(const QByteArray& journalId, const journal::AuditHead& head) {
    QSettings stored = settings::conductor();
    stored.setValue(headKey(journalId),
                    QStringLiteral("%1 %2").arg(head.entry).arg(QString::fromLatin1(head.hash.toHex())));
}

journal::AuditHead AuditMemory::remembered(const QByteArray& journalId) {
    const QStringList parts = settings::conductor().value(headKey(journalId)).toString().split(QLatin1Char(' '));
    bool number = false;
    const qint64 entry = parts.value(0).toLongLong(&number);
    // An absent setting splits into one empty part and fails the number test; "0 ab" and "12 ab
    // cd" fail the other two. All give an empty head, and parts[1] is read only once there are two
    // parts.
    if (!number || parts.size() != 2 || entry < 1) {
        return {};
    }
    return {entry, QByteArray::fromHex(parts[1].toLatin1())};
}

QString auditActionName(const QString& action) {
    static const std::vector<std::pair<QString, QString>> names = {
        {journal::audit::Upgrade, QStringLiteral("обновление журнала")},
        {journal::audit::DeleteTests, QStringLiteral("удаление тестов")},
        {journal::audit::ForgetSurnames, QStringLiteral("удаление фамилий")},
        {journal::audit::SetTeamName, QStringLiteral("назначение команды")},
        {journal::audit::ClearTeamName, QStringLiteral("снятие команды")},
        {journal::audit::ChangePassphrase, QStringLiteral("смена пароля")},
        {journal::audit::ApproveStation, QStringLiteral("подтверждение станции")},
        {journal::audit::RevokeStation, QStringLiteral("отзыв станции")},
        {journal::audit::CreateNormSet, QStringLiteral("создание набора норм")},
        {journal::audit::DefaultNormSet, QStringLiteral("выбор набора норм по умолчанию")},
        {journal::audit::DeleteNormSet, QStringLiteral("удаление набора норм")},
        {journal::audit::ImportTests, QStringLiteral("импорт тестов")},
        {journal::audit::CreateInvitations, QStringLiteral("создание приглашений")},
        {journal::audit::WithdrawInvitation, QStringLiteral("отзыв приглашения")},
    };
    for (const auto& [key, name] : names) {
        if (key == action) {
            return name;
        }
    }
    return action;
}

} // namespace conductor
