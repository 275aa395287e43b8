// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/server/BrowserSessions.h"

#include "content/Questionnaire.h"
#include "journal/Crypto.h"
#include "journal/Invitations.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalError.h"
#include "journal/JournalKeys.h"
#include "journal/Payload.h"
#include "journal/SealedStep.h"
#include "journal/StepDelivery.h"
#include "journal/Timestamp.h"
#include "testlogic/Identification.h"
#include "testlogic/RecordedAnswers.h"
#include "testlogic/Scoring.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUuid>

#include <cstdio>
#include <map>

namespace web {

namespace {

using journal::JournalConnection;
using journal::SecretBytes;
using journal::SecretUse;

// A request that a step may not follow: the transaction is rolled back and the answer given.
struct Refused {
    Answer answer;
};

// The order is a contract with sessionOf, which reads these columns by position: 0 is id, 3
// next_topic, 5 session_key, 10 csrf_hash. A column put in the middle shifts each later number, so
// a new one belongs at the end.
const QString InvitationColumns =
    QStringLiteral("id, kind, state, next_topic, test_id, session_key, test_key, last_step_hash, code, subject_code, "
                   "csrf_hash");

QString retryLater() {
    return QStringLiteral("Журнал результатов сейчас недоступен: подождите минуту и повторите; уже записанные ответы "
                          "сохранены.");
}

// One answer serves a token that does not parse, a token no row matches and a token whose sealed
// key does not open, so the page cannot tell these cases apart.
Answer unknownInvitation() {
    return refusal(404, "unknown",
                   QStringLiteral("Приглашение не найдено: проверьте, что ссылка скопирована целиком, или попросите "
                                  "новую у проводящего тестирование."));
}

Answer malformed() {
    return refusal(400, "malformed", QStringLiteral("Запрос не понят: обновите страницу и повторите."));
}

Answer outOfOrder() {
    return refusal(409, "order",
                   QStringLiteral("Этот шаг сейчас не ожидается: обновите страницу, чтобы продолжить с того места, "
                                  "где тест остановился."));
}

Answer usedInvitation() {
    return refusal(409, "used",
                   QStringLiteral("Это приглашение уже открыто в другом браузере: продолжите тест там, или попросите "
                                  "новое приглашение у проводящего тестирование."));
}

Answer finished() {
    return refusal(410, "done", QStringLiteral("Этот тест уже пройден"));
}

Answer withdrawn() {
    return refusal(410, "withdrawn",
                   QStringLiteral("Приглашение отозвано проводящим тестирование: если тест нужен, попросите новое "
                                  "приглашение."));
}

// Written to active_at, which sessionsGoingOn compares with a bound made in UTC by the same
// formatter; a local time here would skew that comparison.
QString nowInUtc() {
    return journal::isoWithOffset(QDateTime::currentDateTimeUtc());
}

// How many sessions did anything in the last half hour, in every process that serves the journal.
int sessionsGoingOn(JournalConnection& journal) {
    // The window is 30 * 60 = 1800 seconds back from now. Finished and withdrawn invitations do
    // not count, nor does one that no browser has opened yet, since its session_hash is still
    // null.
    journal::JournalRows rows = journal.select(
        QStringLiteral("SELECT count(*) FROM invitations WHERE session_hash IS NOT NULL AND state IN ('new', "
                       "'in_progress') AND active_at > ?"),
        {journal::isoWithOffset(QDateTime::currentDateTimeUtc().addSecs(-30 * 60))});
    return rows.next() ? rows.value(0).toInt() : 0;
}

QByteArray bytesOf(const SecretBytes& key) {
    return QByteArray(reinterpret_cast<const char*>(key.data()), static_cast<qsizetype>(key.size()));
}

// Opens a sealed key, or gives nothing when it does not decrypt or has another length than
// TestKeyBytes. The length check also keeps the copy below within the buffer, so it must stay
// ahead of it.
std::optional<SecretBytes> keyFrom(const QByteArray& sealed, const SecretBytes& key) {
    const std::optional<QByteArray> plain = journal::decryptValue(sealed, key);
    if (!plain || plain->size() != static_cast<qsizetype>(journal::TestKeyBytes)) {
        return std::nullopt;
    }
    SecretBytes opened(journal::TestKeyBytes);
    std::copy(plain->begin(), plain->end(), reinterpret_cast<char*>(opened.data()));
    return opened;
}

// The value is computed from the cookie rather than stored: the row keeps only a hash of its text,
// and open can work it out again when the same browser comes back. The URL-safe alphabet without
// padding lets it travel as plain text.
QString csrfOf(const QByteArray& cookie) {
    return QString::fromLatin1(journal::derivedHash(cookie, SecretUse::CsrfHash)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Checks the shape of the request only: two lists of StatementsPerTopic elements, whole numbers in
// one and booleans in the other. A missing list reads as an empty array and fails the size check.
// Whether the points obey the rules of a topic is decided later, in topic.
std::optional<std::pair<questionnaire::TopicPoints, questionnaire::StruckRows>> answersOf(const QJsonObject& request) {
    const QJsonArray points = request.value(QStringLiteral("points")).toArray();
    const QJsonArray struck = request.value(QStringLiteral("struck")).toArray();
    if (points.size() != questionnaire::StatementsPerTopic || struck.size() != questionnaire::StatementsPerTopic) {
        return std::nullopt;
    }
    std::pair<questionnaire::TopicPoints, questionnaire::StruckRows> answers{};
    for (qsizetype i = 0; i < points.size(); ++i) {
        const double value = points.at(i).toDouble(-1.0);
        if (!points.at(i).isDouble() || !struck.at(i).isBool() || value != static_cast<int>(value)) {
            return std::nullopt;
        }
        answers.first[static_cast<std::size_t>(i)] = static_cast<int>(value);
        answers.second[static_cast<std::size_t>(i)] = struck.at(i).toBool();
    }
    return answers;
}

QJsonArray totalsArray(const questionnaire::RoleScores& totals) {
    QJsonArray array;
    for (int total : totals) {
        array.append(total);
    }
    return array;
}

} // namespace

Answer refusal(int status, const char* code, const QString& message) {
    return {
        status, QJsonObject{{QStringLiteral("error"), QLatin1String(code)}, {QStringLiteral("message"), message}}, {}};
}

// One invitation as a single request sees it, with its keys and codes already opened. It is a copy
// of the row at the moment of reading, so another request may change the row meanwhile; the
// updates in begin and writeTopic therefore repeat the expected state in their WHERE clause.
struct BrowserSessions::Session {
    qint64 id = 0;
    bool observer = false;
    QString state;
    // The topic expected next, counted from 1 once the test has begun. After the last topic the
    // row holds TopicCount + 1.
    int nextTopic = 0;
    QString testId;
    // Opens the test key and the two codes of the row. The row keeps it sealed under a key derived
    // from the cookie, so it can be had only while a request presents that cookie.
    SecretBytes invitationKey{journal::TestKeyBytes};
    // Empty until begin has stored a key, and also when the stored one does not open; topic
    // refuses both cases before anything dereferences it.
    std::optional<SecretBytes> testKey;
    // The hash returned by signing the latest step. It goes into the signature of the next one,
    // which chains the steps of a test in order.
    QByteArray lastStepHash;
    QString code;     // self: the subject's; observer: the observer's as the invitation gave it
    QString assessed; // observer: the assessed person's
    QByteArray cookie;
};

namespace {

// Belongs to the thread, not to a BrowserSessions object. It is opened on first use, kept between
// requests and dropped after a journal error.
thread_local std::unique_ptr<JournalConnection> threadConnection;

// What an opening needs of the invitation its token names.
struct TokenRow {
    qint64 id = 0;
    QString state;
    // The invitation's key, sealed under a key derived from the token itself, so the row alone
    // does not open it.
    QByteArray tokenKey;
    QDateTime expiresAt;
    // True once a browser has taken the invitation; from then on the token is not enough without
    // that browser's cookie.
    bool bound = false;
};

// Read to its end before anything is written: a reading left open would hold the file's old snapshot, which a
// file journal refuses to write over once another process wrote.
std::optional<TokenRow> tokenRow(JournalConnection& journal, const QByteArray& token) {
    // The row is found by a hash derived from the token; the token itself is not sent to the
    // database.
    journal::JournalRows rows = journal.select(
        QStringLiteral("SELECT id, state, token_key, expires_at, session_hash IS NOT NULL FROM invitations WHERE "
                       "token_hash = ?"),
        {journal::derivedHash(token, SecretUse::TokenHash)});
    if (!rows.next()) {
        return std::nullopt;
    }
    return TokenRow{rows.value(0).toLongLong(), rows.value(1).toString(), rows.value(2).toByteArray(),
                    journal::parseIsoWithOffset(rows.value(3).toString()), rows.value(4).toBool()};
}

} // namespace

// commits_ takes the id from the member station_, because the parameter has been moved from by
// then. This needs station_ to be declared before commits_ in the class, as members are
// initialised in declaration order.
BrowserSessions::BrowserSessions(journal::JournalLocation location, ServerStation station, int mostSessions)
    : location_(std::move(location)), station_(std::move(station)), mostSessions_(mostSessions), commits_(station_.id) {
}

// Gives the thread's connection, opening it when there is none. A new one must have the schema
// version this program knows and the same public key that prepare read, so prepare has to run
// first. The check is made on opening only, not on each call.
JournalConnection& BrowserSessions::connection() {
    if (!threadConnection) {
        threadConnection = JournalConnection::openExisting(location_);
        if (threadConnection->version() != journal::SchemaVersion ||
            journal::loadPublicKey(*threadConnection) != journalKey_) {
            // Dropped before the throw; otherwise the next call would find a connection in place
            // and return it without the check it has just failed.
            threadConnection.reset();
            throw journal::JournalError(journal::JournalError::Kind::KeyChanged,
                                        QStringLiteral("журнал сменил версию или ключ, пока сервер работал"));
        }
    }
    return *threadConnection;
}

void BrowserSessions::forgetConnection() {
    threadConnection.reset();
}

// Must succeed before requests are served: it sets the journal key and id that the other methods
// sign and compare with. It opens the journal directly, since connection() would compare the key
// with a journalKey_ not loaded yet. Errors go to the caller instead of becoming an Answer.
void BrowserSessions::prepare() {
    threadConnection = JournalConnection::openExisting(location_);
    if (threadConnection->version() < journal::SchemaVersion) {
        throw journal::JournalError(journal::JournalError::Kind::OlderVersion,
                                    QStringLiteral("журнал старой версии: проводящий должен сначала открыть его в "
                                                   "программе проводящего (VELTJournal) с паролем журнала, и она его "
                                                   "обновит"));
    }
    journalKey_ = journal::loadPublicKey(*threadConnection);
    journalId_ = journal::journalId(journalKey_);
    // Enters this station in the journal on the first start. On later starts the id conflicts and
    // DO NOTHING leaves the existing row as it is, its name, key and request time included.
    threadConnection->inTransaction([&] {
        threadConnection->runNamed(
            QStringLiteral("INSERT INTO stations (id, name, public_key, requested_at) VALUES (:id, :name, "
                           ":public_key, :requested_at) ON CONFLICT (id) DO NOTHING"),
            {{":id", station_.id},
             {":name", station_.name},
             {":public_key", station_.keys.publicKey},
             {":requested_at", journal::isoWithOffset(QDateTime::currentDateTime())}});
    });
}

// Opens the connection ahead of the thread's first request. A failure is printed and forgotten
// here, so that request simply tries to open it again.
void BrowserSessions::connectThisThread() {
    try {
        connection();
    } catch (const journal::JournalError& error) {
        tellFailure(error);
    }
}

void BrowserSessions::tellFailure(const journal::JournalError& error) {
    // The journal's reasons name no person: a place, a server, a version.
    std::fprintf(stderr, "VELTWeb: журнал не ответил: %s\n", error.reason().toLocal8Bit().constData());
    forgetConnection();
}

// Runs body on the thread's connection; a journal that fails is told as a wait, and the connection opened anew
// for the next request.
template <typename Body> Answer BrowserSessions::guarded(Body body) {
    // connection() is called inside the try, so a journal that cannot be opened gives the same 503
    // as one that fails halfway through body.
    try {
        return body(connection());
    } catch (const Refused& refused) {
        // A refusal is a normal outcome, not a failure of the journal, so the connection is kept
        // for the next request.
        return refused.answer;
    } catch (const journal::JournalError& error) {
        tellFailure(error);
        return refusal(503, "journal", retryLater());
    }
}

// Turns an invitation token into a browser session. The first opening binds the invitation to a
// new cookie; a later one is let through only with that cookie and changes nothing in the row.
// Withdrawn and finished invitations are answered before the cookie is looked at.
Answer BrowserSessions::open(const QJsonObject& request, const QString& cookie) {
    const std::optional<QByteArray> token =
        journal::browserSecretBytes(request.value(QStringLiteral("token")).toString());
    if (!token) {
        return unknownInvitation();
    }
    return guarded([&](JournalConnection& journal) -> Answer {
        const std::optional<TokenRow> found = tokenRow(journal, *token);
        if (!found) {
            return unknownInvitation();
        }
        if (found->state == journal::invitation::Withdrawn) {
            return withdrawn();
        }
        if (found->state == journal::invitation::Done) {
            return finished();
        }
        if (found->bound) {
            // Only the session the token was first opened in continues it.
            const std::optional<QByteArray> presented = journal::browserSecretBytes(cookie);
            Answer refused;
            // The page has no csrf value yet when it opens a link, so it is computed from the
            // presented cookie. The reason left in refused is dropped on purpose: no cookie, a
            // foreign cookie and a cookie of another invitation all get the same answer.
            const std::optional<Session> session =
                presented ? sessionOf({cookie, csrfOf(*presented)}, refused) : std::nullopt;
            if (!session || session->id != found->id) {
                return usedInvitation();
            }
            return stateOf(*session, csrfOf(*presented));
        }
        // Reached only by an invitation not yet bound, so the expiry limits the first opening; a
        // session already begun can go on after it.
        if (found->expiresAt < QDateTime::currentDateTime()) {
            return refusal(410, "expired",
                           QStringLiteral("Срок приглашения истек: попросите новое у проводящего тестирование."));
        }
        const std::optional<SecretBytes> key =
            keyFrom(found->tokenKey, journal::derivedKey(*token, SecretUse::TokenKey));
        if (!key) {
            return unknownInvitation();
        }
        // Bound sessions returned above, so the limit holds back new ones only. With mostSessions_
        // at 20, an opening that counts 19 goes on and one that counts 20 is told to wait.
        if (sessionsGoingOn(journal) >= mostSessions_) {
            return refusal(503, "busy",
                           QStringLiteral("Сейчас тест проходят слишком многие: подождите несколько минут и откройте "
                                          "ссылку снова."));
        }
        const QString newCookie = journal::newBrowserSecret();
        // Dereferenced without a check: this relies on newBrowserSecret giving text that
        // browserSecretBytes accepts.
        const QByteArray cookieBytes = *journal::browserSecretBytes(newCookie);
        const QString csrf = csrfOf(cookieBytes);
        bool taken = false;
        // Two browsers may both have read the row as unbound. The condition on session_hash and
        // state lets one update change the row; the other changes none, leaves taken false and
        // gets usedInvitation. The invitation key is sealed again under the cookie here, so later
        // requests need the cookie and no longer the token.
        journal.inTransaction([&] {
            taken =
                journal
                    .run(QStringLiteral("UPDATE invitations SET session_hash = ?, csrf_hash = ?, session_key = ?, "
                                        "active_at = ? WHERE id = ? AND session_hash IS NULL AND state = 'new'"),
                         {journal::derivedHash(cookieBytes, SecretUse::SessionHash),
                          journal::derivedHash(csrf.toLatin1(), SecretUse::CsrfHash),
                          journal::encryptValue(bytesOf(*key), journal::derivedKey(cookieBytes, SecretUse::SessionKey)),
                          nowInUtc(), found->id})
                    .numRowsAffected() == 1;
        });
        if (!taken) {
            return usedInvitation();
        }
        Answer refused;
        // Read back through the same path as later requests, so the answer shows what the row now
        // holds, and a row withdrawn in the meantime is refused.
        std::optional<Session> session = sessionOf({newCookie, csrf}, refused);
        if (!session) {
            return refused;
        }
        Answer answer = stateOf(*session, csrf);
        // Set on the first opening only; a browser that reopens the link already has its cookie.
        answer.sessionCookie = newCookie;
        return answer;
    });
}

// Finds the row by the cookie, checks the csrf value and opens the keys and codes. It throws
// JournalError when the journal fails, so it has to run inside guarded.
std::optional<BrowserSessions::Session> BrowserSessions::sessionOf(const SessionProof& proof, Answer& refused) {
    const std::optional<QByteArray> cookie = journal::browserSecretBytes(proof.cookie);
    // Filled in advance as the answer for a missing cookie, an unknown session and a key that does
    // not open; the csrf and withdrawn cases replace it. On success it still holds this text, so
    // callers must look at the returned session first.
    refused = refusal(401, "session",
                      QStringLiteral("Сеанс теста не найден: откройте ссылку-приглашение снова в том же браузере."));
    if (!cookie) {
        return std::nullopt;
    }
    JournalConnection& journal = connection();
    journal::JournalRows rows =
        journal.select(QStringLiteral("SELECT %1 FROM invitations WHERE session_hash = ?").arg(InvitationColumns),
                       {journal::derivedHash(*cookie, SecretUse::SessionHash)});
    if (!rows.next()) {
        return std::nullopt;
    }
    if (rows.value(10).toByteArray() != journal::derivedHash(proof.csrf.toLatin1(), SecretUse::CsrfHash)) {
        refused = refusal(403, "csrf", QStringLiteral("Запрос без ключа сеанса: обновите страницу и продолжите."));
        return std::nullopt;
    }
    Session session;
    session.id = rows.value(0).toLongLong();
    session.observer = rows.value(1).toString() == journal::ObserverKind;
    session.state = rows.value(2).toString();
    session.nextTopic = rows.value(3).toInt();
    session.testId = rows.value(4).toString();
    session.cookie = *cookie;
    // Withdrawal stops a session at its next request, whatever that is. Done is let through,
    // because topic still has to answer a repeated last topic.
    if (session.state == journal::invitation::Withdrawn) {
        refused = withdrawn();
        return std::nullopt;
    }
    std::optional<SecretBytes> key =
        keyFrom(rows.value(5).toByteArray(), journal::derivedKey(*cookie, SecretUse::SessionKey));
    if (!key) {
        return std::nullopt;
    }
    session.invitationKey = std::move(*key);
    // Null until the test begins. The keys open in a chain: the cookie opens the invitation key,
    // and that opens the test key.
    if (!rows.value(6).isNull()) {
        session.testKey = keyFrom(rows.value(6).toByteArray(), session.invitationKey);
    }
    session.lastStepHash = rows.value(7).toByteArray();
    // Gives an empty string both for a null column and for a value that does not decrypt. In begin
    // an empty observer code means that the typed one is used.
    const auto opened = [&](int column) {
        const std::optional<QByteArray> value =
            rows.value(column).isNull()
                ? std::nullopt
                : journal::decryptValue(rows.value(column).toByteArray(), session.invitationKey);
        return value ? QString::fromUtf8(*value) : QString();
    };
    session.code = opened(8);
    session.assessed = opened(9);
    return session;
}

Answer BrowserSessions::stateOf(const Session& session, const QString& csrf) {
    if (session.state == journal::invitation::Done) {
        return finished();
    }
    // For an observer, code is the assessed person's, not the observer's own. next_topic is added
    // only to a test in progress, as a new invitation has no topic to continue from.
    QJsonObject body{
        {QStringLiteral("kind"), session.observer ? journal::ObserverKind : journal::SelfKind},
        {QStringLiteral("code"), session.observer ? session.assessed : session.code},
        {QStringLiteral("state"), session.state},
        {QStringLiteral("csrf"), csrf},
    };
    if (session.state == journal::invitation::InProgress) {
        body.insert(QStringLiteral("next_topic"), session.nextTopic);
    }
    return {200, body, {}};
}

Answer BrowserSessions::state(const SessionProof& proof) {
    return guarded([&](JournalConnection&) -> Answer {
        Answer refused;
        const std::optional<Session> session = sessionOf(proof, refused);
        return session ? stateOf(*session, proof.csrf) : refused;
    });
}

// Starts the test: makes its key, writes the signed first step and moves the invitation from new
// to in_progress with topic 1, all in one commits_.write.
Answer BrowserSessions::begin(const QJsonObject& request, const SessionProof& proof) {
    return guarded([&](JournalConnection& journal) -> Answer {
        Answer refused;
        std::optional<Session> session = sessionOf(proof, refused);
        if (!session) {
            return refused;
        }
        if (session->state == journal::invitation::Done) {
            return finished();
        }
        if (session->state != journal::invitation::New) {
            return outOfOrder();
        }
        const QString typed =
            request.value(session->observer ? QStringLiteral("observer_code") : QStringLiteral("surname")).toString();
        // For an observer the first argument is the assessed person's code and the second the
        // observer's own, where a code given by the invitation wins over the typed one. For a
        // subject the code comes from the invitation and only the surname is typed.
        const belbin::Identification identification =
            session->observer
                ? belbin::readIdentification(session->assessed.toStdString(),
                                             (session->code.isEmpty() ? typed : session->code).toStdString(),
                                             questionnaire::Perspective::Observer)
                : belbin::readIdentification(session->code.toStdString(), typed.toStdString());
        if (identification.missing != belbin::MissingField::None || typed.size() > 200) {
            return refusal(422, "fields",
                           session->observer
                               ? QStringLiteral("Свой код можно не вводить, но он не длиннее 200 знаков: сократите его "
                                                "и начните тест.")
                               : QStringLiteral("Введите фамилию и инициалы (не длиннее 200 знаков) и начните тест."));
        }
        // The clock is read once, so the three forms of the start agree even when the test begins
        // around midnight.
        const QDateTime now = QDateTime::currentDateTime();
        journal::BeginStep step;
        step.testId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        step.station = station_.name;
        step.programVersion = station_.programVersion;
        step.startedAt = journal::isoWithOffset(now);
        step.dateText = now.toString(QStringLiteral("dd.MM.yyyy"));
        step.startText = now.toString(QStringLiteral("HH:mm:ss"));
        step.code = QByteArray::fromStdString(identification.code);
        step.surname = QByteArray::fromStdString(identification.surname);
        if (session->observer) {
            step.kind = journal::ObserverKind;
            step.subjectCode = QByteArray::fromStdString(identification.assessedCode);
        }
        // Each test gets its own key. It goes into the sealed step together with the journal's
        // public key, and into the invitation row under the invitation key, which is how later
        // requests of this session get it back.
        const SecretBytes testKey = journal::makeTestKey();
        journal::SealedStep sealed = journal::sealBegun(step, testKey, journalKey_);
        commits_.write(journal, [&](GroupStep& group) {
            JournalConnection& writer = group.journal();
            // The previous hash is empty because this step opens the chain. The sequence number is
            // taken inside the group, where the step is written too, so signing cannot be moved
            // out of it.
            const QByteArray hash =
                sealed.sign(journalId_, station_.id, group.nextSequence(), {}, station_.keys.secretKey);
            // Two begin requests of one session may both have read the state as new. The second
            // changes no row here and is refused before its step is written, so one invitation
            // starts one test.
            if (writer
                    .run(QStringLiteral("UPDATE invitations SET state = 'in_progress', next_topic = 1, test_id = ?, "
                                        "test_key = ?, last_step_hash = ?, active_at = ? WHERE id = ? AND state = "
                                        "'new'"),
                         {step.testId, journal::encryptValue(bytesOf(testKey), session->invitationKey), hash,
                          nowInUtc(), session->id})
                    .numRowsAffected() != 1) {
                throw Refused{outOfOrder()};
            }
            if (journal::writeSealedStep(writer, sealed)) {
                throw Refused{outOfOrder()};
            }
        });
        return {200, QJsonObject{{QStringLiteral("next_topic"), 1}}, {}};
    });
}

// Takes the answers of one topic. Everything that can be judged from the request alone is checked
// before guarded, so a bad request does not touch the journal.
Answer BrowserSessions::topic(const QJsonObject& request, const SessionProof& proof) {
    const QJsonValue number = request.value(QStringLiteral("topic"));
    const auto answers = answersOf(request);
    // A fraction fails the second test: for 1.5 toInt gives its default 0, which differs from 1.5.
    // Valid numbers run from 1 to TopicCount.
    if (!number.isDouble() || number.toDouble() != number.toInt() || number.toInt() < 1 ||
        number.toInt() > questionnaire::TopicCount || !answers) {
        return malformed();
    }
    const int topic = number.toInt();
    const std::string problem = belbin::recordedAnswersProblem({{topic, answers->first, answers->second}}, {}, false);
    if (!problem.empty()) {
        return refusal(422, "rules",
                       QStringLiteral("Баллы темы не по правилам (%1): распределите ровно 10 баллов целыми числами от "
                                      "0 до 10, вычеркнутым утверждениям — 0.")
                           .arg(QString::fromStdString(problem)));
    }
    // Encoded once for both paths: writeTopic seals these bytes, and replayedTopic compares them
    // with the stored ones.
    const QByteArray encoded = journal::encodeAnswers(answers->first, answers->second);
    return guarded([&](JournalConnection&) -> Answer {
        Answer refused;
        const std::optional<Session> session = sessionOf(proof, refused);
        if (!session) {
            return refused;
        }
        // Both methods called below dereference testKey without looking, so this check must stay
        // ahead of them.
        if (session->state == journal::invitation::New || !session->testKey) {
            return outOfOrder();
        }
        // With nextTopic at 4, topic 3 is a repeat, 4 is written and 5 is refused. A page that
        // lost the reply can thus send the same topic again without recording it twice, even after
        // the last one.
        if (session->state == journal::invitation::Done || topic < session->nextTopic) {
            return replayedTopic(*session, topic, encoded);
        }
        if (topic > session->nextTopic) {
            return outOfOrder();
        }
        return writeTopic(*session, topic, encoded);
    });
}

// The answers of the topics the journal holds for the test, opened with its key.
std::map<int, QByteArray> storedAnswers(JournalConnection& journal, const QByteArray& journalId, const QString& testId,
                                        const SecretBytes& testKey) {
    std::map<int, QByteArray> stored;
    journal::JournalRows rows =
        journal.select(QStringLiteral("SELECT topic, answers FROM topics WHERE test_id = ? ORDER BY topic"), {testId});
    while (rows.next()) {
        const int topic = rows.value(0).toInt();
        const std::optional<QByteArray> answers =
            journal::decryptBound(rows.value(1).toByteArray(), testKey,
                                  journal::boundPlace(journalId, testId, topic, QStringLiteral("answers")));
        // Answers that do not open are left out rather than reported, so a caller sees a gap:
        // writeTopic then finds fewer than TopicCount entries, and replayedTopic finds no match.
        if (answers) {
            stored.emplace(topic, *answers);
        }
    }
    return stored;
}

questionnaire::RoleScores totalsOf(const std::map<int, QByteArray>& stored) {
    std::vector<belbin::AnsweredTopic> topics;
    for (const auto& [topic, answers] : stored) {
        belbin::AnsweredTopic answered{topic, {}};
        // Needed only because decodeAnswers fills both parts; the totals are made from the points
        // alone.
        questionnaire::StruckRows struck{};
        journal::decodeAnswers(answers, answered.points, struck);
        topics.push_back(answered);
    }
    return belbin::answeredTotals(topics);
}

// Writes one topic and moves the invitation on. With the last topic it also computes the totals
// and writes the finishing step in the same group, so a test is not left with its last topic
// recorded but unfinished. The session must hold a test key.
Answer BrowserSessions::writeTopic(const Session& session, int topic, const QByteArray& answers) {
    JournalConnection& journal = connection();
    const QDateTime now = QDateTime::currentDateTime();
    journal::SealedStep sealed = journal::sealTopic({session.testId, topic, journal::isoWithOffset(now), answers},
                                                    *session.testKey, journalKey_);
    const bool last = topic == questionnaire::TopicCount;
    // Filled only when last is true; the one place that dereferences it after the write is past
    // the return for earlier topics.
    std::optional<questionnaire::RoleScores> totals;
    commits_.write(journal, [&](GroupStep& group) {
        JournalConnection& writer = group.journal();
        QByteArray hash =
            sealed.sign(journalId_, station_.id, group.nextSequence(), session.lastStepHash, station_.keys.secretKey);
        if (journal::writeSealedStep(writer, sealed)) {
            throw Refused{outOfOrder()};
        }
        if (last) {
            // Read through the group's own connection after the topic was written, so the result
            // includes the topic of this request.
            std::map<int, QByteArray> stored = storedAnswers(writer, journalId_, session.testId, *session.testKey);
            if (stored.size() != static_cast<std::size_t>(questionnaire::TopicCount)) {
                throw Refused{outOfOrder()};
            }
            totals = totalsOf(stored);
            journal::JournalRows started =
                writer.select(QStringLiteral("SELECT started_at FROM tests WHERE id = ?"), {session.testId});
            // Without a start row the start is taken as now, which gives a duration of 0.
            // Otherwise a test begun at 10:00:00 and ended at 10:12:30 is stored with 750 seconds.
            const QDateTime startedAt = started.next() ? journal::parseIsoWithOffset(started.value(0).toString()) : now;
            journal::SealedStep end = journal::sealFinished(
                {session.testId, now.toString(QStringLiteral("HH:mm:ss")), journal::isoWithOffset(now),
                 static_cast<int>(startedAt.secsTo(now)), journal::encodeTotals(*totals)},
                *session.testKey, journalKey_);
            // The finishing step is chained to the topic step just signed, not to
            // session.lastStepHash, and takes the sequence number after it. hash is replaced, so
            // the row below keeps the hash of the newest step.
            hash = end.sign(journalId_, station_.id, group.nextSequence(), hash, station_.keys.secretKey);
            if (journal::writeSealedStep(writer, end)) {
                throw Refused{outOfOrder()};
            }
        }
        // Only the session that saw topic as the next one moves on: another that wrote it meanwhile holds the row.
        if (writer
                .run(QStringLiteral(
                         "UPDATE invitations SET next_topic = ?, last_step_hash = ?, state = ?, active_at = ? "
                         "WHERE id = ? AND state = 'in_progress' AND next_topic = ?"),
                     {topic + 1, hash, last ? journal::invitation::Done : journal::invitation::InProgress, nowInUtc(),
                      session.id, topic})
                .numRowsAffected() != 1) {
            // Thrown inside the group, so the steps written above are undone together with the
            // move.
            throw Refused{outOfOrder()};
        }
    });
    if (!last) {
        return {200, QJsonObject{{QStringLiteral("next_topic"), topic + 1}}, {}};
    }
    QJsonObject body{{QStringLiteral("done"), true}};
    // An observer learns only that the test is done; the totals go to a subject who answered about
    // himself.
    if (!session.observer) {
        body.insert(QStringLiteral("totals"), totalsArray(*totals));
    }
    return {200, body, {}};
}

// Answers a topic that was already recorded and writes nothing. Only the same points and struck
// rows, compared as encoded bytes, count as a repeat; a different set gets a conflict and the
// stored one stands.
Answer BrowserSessions::replayedTopic(const Session& session, int topic, const QByteArray& answers) {
    const std::map<int, QByteArray> stored = storedAnswers(connection(), journalId_, session.testId, *session.testKey);
    const auto found = stored.find(topic);
    if (found == stored.end() || found->second != answers) {
        return refusal(409, "replayed",
                       QStringLiteral("Эта тема уже записана с другими баллами: обновите страницу и продолжите с "
                                      "той темы, которую покажет тест."));
    }
    // Gives the reply writeTopic gave for this topic, so a repeat of topic 3 answers 4 even if the
    // session has moved further.
    if (topic < questionnaire::TopicCount) {
        return {200, QJsonObject{{QStringLiteral("next_topic"), topic + 1}}, {}};
    }
    QJsonObject body{{QStringLiteral("done"), true}};
    if (!session.observer) {
        // The totals are computed again from the stored answers, so a repeated last topic gets the
        // same body as the first time.
        body.insert(QStringLiteral("totals"), totalsArray(totalsOf(stored)));
    }
    return {200, body, {}};
}

} // namespace web
