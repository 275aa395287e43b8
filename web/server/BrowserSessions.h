// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The browser's questionnaire over the journal: an invitation opened and bound to a session, the test begun and
// each topic written the moment it arrives, sealed, signed with the web server's station key and numbered in the
// journal's own sequence of that station. Everything a request needs is read from the journal, so that any process
// serving the same journal continues a session another began. Every answer is re-checked with the test's rules;
// a request refused changes nothing.

#include "journal/JournalLocation.h"
#include "journal/Signing.h"
#include "web/server/CommitGroups.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace journal {
class JournalConnection;
class JournalError;
} // namespace journal

namespace web {

// What the server answers: its status, its JSON body and, for an opening, the session's cookie to set.
struct Answer {
    int status = 200;
    QJsonObject body;
    QString sessionCookie;
};

// A refusal as the page shows it: a short code for the page, a Russian message that says what to do.
Answer refusal(int status, const char* code, const QString& message);

// Who the web server is to the journal: a station of its own key, which the conductor approves.
struct ServerStation {
    journal::SigningKeys keys;
    QString id;
    QString name;
    QString programVersion;
};

// A browser's session as its request shows it: the cookie, and the CSRF header.
struct SessionProof {
    QString cookie;
    QString csrf;
};

class BrowserSessions {
public:
    // mostSessions bounds the sessions going on at once in the journal, whichever process serves them: a session
    // that did nothing for half an hour no longer counts.
    BrowserSessions(journal::JournalLocation location, ServerStation station, int mostSessions);

    // Checks the journal (its version, its key) and asks for the station to be approved; a JournalError otherwise.
    void prepare();
    // Opens the calling thread's connection to the journal ahead of its requests; one that fails is told, and the
    // thread's first request tries again.
    void connectThisThread();

    Answer open(const QJsonObject& request, const QString& cookie);
    Answer state(const SessionProof& proof);
    Answer begin(const QJsonObject& request, const SessionProof& proof);
    Answer topic(const QJsonObject& request, const SessionProof& proof);

private:
    struct Session;
    // The calling thread's connection to the journal, opened when it has none.
    journal::JournalConnection& connection();
    void forgetConnection();
    void tellFailure(const journal::JournalError& error);
    template <typename Body> Answer guarded(Body body);
    std::optional<Session> sessionOf(const SessionProof& proof, Answer& refused);
    Answer stateOf(const Session& session, const QString& csrf);
    Answer writeTopic(const Session& session, int topic, const QByteArray& answers);
    Answer replayedTopic(const Session& session, int topic, const QByteArray& answers);

    journal::JournalLocation location_;
    ServerStation station_;
    int mostSessions_;
    QByteArray journalKey_;
    QByteArray journalId_;
    CommitGroups commits_;
};

} // namespace web
