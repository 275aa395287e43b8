// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/core/InvitationTexts.h"

#include "analysis/CsvCells.h"

namespace conductor {

// Puts invitations into words, links and CSV rows. Expiry is asked about first, so an expired
// invitation reads as expired whatever its state, and the opened flag decides the text once no
// other state matched. A typed address goes through invitationPage, whose url has no slash at its
// end; invitationLink relies on that when it adds "/#" and the token, and invitationsCsv builds
// its links through invitationLink.
QString invitationStateText(const journal::ListedInvitation& invitation, const QDateTime& now) {
    if (invitation.expired(now)) {
        return QStringLiteral("истекло");
    }
    if (invitation.state == journal::invitation::InProgress) {
        return QStringLiteral("идет, тема %1").arg(invitation.nextTopic);
    }
    if (invitation.state == journal::invitation::Done) {
        return QStringLiteral("пройдено");
    }
    if (invitation.state == journal::invitation::Withdrawn) {
        return QStringLiteral("отозвано");
    }
    return invitation.opened ? QStringLiteral("открыто") : QStringLiteral("не открыто");
}

QString invitationKindText(bool observer) {
    return observer ? QStringLiteral("наблюдатель") : QStringLiteral("самооценка");
}

InvitationPage invitationPage(const QString& typed) {
    QString url = typed.trimmed();
    while (url.endsWith(QLatin1Char('/'))) {
        url.chop(1);
    }
    if (!url.startsWith(QStringLiteral("https://")) && !url.startsWith(QStringLiteral("http://"))) {
        return {.url = {},
                .problem = QStringLiteral("нужен адрес страницы теста, https://… (http:// только для проверки)")};
    }
    // The token follows the link's own #, so an address that already has one would put the token
    // inside another fragment.
    if (url.contains(QLatin1Char('#'))) {
        return {.url = {}, .problem = QStringLiteral("адрес без #: приглашение добавляется после него")};
    }
    return {.url = url, .problem = {}};
}

QString invitationLink(const QString& pageUrl, const journal::IssuedInvitation& invitation) {
    return pageUrl + QStringLiteral("/#") + invitation.token;
}

std::string invitationsCsv(const std::vector<journal::IssuedInvitation>& issued, const QString& code,
                           const QString& pageUrl) {
    std::string csv = belbin::analysis::csvLine({"id", "code", "link"}, ',');
    for (const journal::IssuedInvitation& invitation : issued) {
        csv += belbin::analysis::csvLine(
            {std::to_string(invitation.id), code.toStdString(), invitationLink(pageUrl, invitation).toStdString()},
            ',');
    }
    return csv;
}

} // namespace conductor
