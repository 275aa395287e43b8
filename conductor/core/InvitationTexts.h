// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the invite verb and the window both speak of invitations: the state of each as the conductor reads it, the
// kind, the test page's address an invitation's link starts with, the links, and the CSV of codes and links for a
// mail merge. One wording for both, so that a state the window shows is the one the verb prints.

#include "journal/Invitations.h"

#include <QDateTime>
#include <QString>

#include <string>
#include <vector>

namespace conductor {

inline constexpr int MostInvitationsAtOnce = 1000;

// "не открыто", "открыто", "идет, тема n", "пройдено", "истекло" or "отозвано".
QString invitationStateText(const journal::ListedInvitation& invitation, const QDateTime& now);
// "наблюдатель" or "самооценка".
QString invitationKindText(bool observer);

// The test page's address as typed, without the slashes at its end; or why it cannot begin a link.
struct InvitationPage {
    QString url;
    QString problem; // empty when url holds
};
InvitationPage invitationPage(const QString& typed);

QString invitationLink(const QString& pageUrl, const journal::IssuedInvitation& invitation);
// id, code and link of each, with a header line; code is the subject's, or the assessed person's for an observer.
std::string invitationsCsv(const std::vector<journal::IssuedInvitation>& issued, const QString& code,
                           const QString& pageUrl);

} // namespace conductor
