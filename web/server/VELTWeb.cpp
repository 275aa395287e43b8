// SPDX-License-Identifier: GPL-3.0-or-later
// The web server of the browser's questionnaire: a station of the journal that serves the page and its API.

#include "journal/JournalError.h"
#include "journal/JournalLocation.h"
#include "journal/StationKey.h"
#include "web/server/BrowserSessions.h"
#include "web/server/WebServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHostInfo>
#include <QStandardPaths>

#include <sqlite3.h>

#include <cstdio>

namespace {

// Turns the command line into server settings, opens the journal as a station and hands both to
// web::serve. The options are checked first, one after another, and the first bad one ends the
// program with UsageError before a station key is loaded or the journal is touched. Then come the
// station key, the sessions built on it and their prepare(), and serving starts only when these
// have succeeded; a problem reported by one of them, or by serve itself, ends with Failure.
// Messages for the operator go to stderr.
constexpr int UsageError = 2;
constexpr int Failure = 1;

// Hands back the code it was given, so that main can report a problem and leave in one return
// statement.
int fail(int code, const QString& message) {
    std::fprintf(stderr, "VELTWeb: %s\n", message.toLocal8Bit().constData());
    return code;
}

// Built on the generic data folder, which does not depend on the application name, so the path
// names its own VELT/VELTWeb subfolder. Only the path is put together here; nothing is created.
QString defaultKeyPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("VELT/VELTWeb/signing-key"));
}

bool loopback(const QString& host) {
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") || host == QLatin1String("localhost");
}

} // namespace

int main(int argc, char* argv[]) {
    // SQLite counts the memory it takes under one lock of the whole process, which the threads that serve requests
    // then queue for; the count is never read here. Set before any journal is opened, as the library requires.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("VELTWeb"));
    // The text that --version prints; the same constant is given to the station below as its
    // program version.
    QCoreApplication::setApplicationVersion(QStringLiteral(BELBIN_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Веб-сервер теста ролей в команде: страница теста и прием "
                                                    "ответов по приглашениям в журнал результатов."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Адрес и порт, например 0.0.0.0:8443."),
                                    QStringLiteral("ADDRESS:PORT"), QStringLiteral("127.0.0.1:8080"));
    const QCommandLineOption cert(QStringLiteral("cert"), QStringLiteral("Сертификат HTTPS (PEM)."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("Закрытый ключ сертификата (PEM)."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption journalOption(
        QStringLiteral("journal"),
        QStringLiteral("Журнал: файл или postgresql://БАЗА_web@сервер/БАЗА (на сервере "
                       "роль веб-сервера, см. VELTJournal init)."),
        QStringLiteral("LOCATION"));
    const QCommandLineOption pageDir(QStringLiteral("page-dir"), QStringLiteral("Папка файлов страницы теста."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption stationKey(QStringLiteral("station-key"),
                                        QStringLiteral("Файл ключа подписи сервера (создается при первом запуске; "
                                                       "все процессы одного сервера берут один файл)."),
                                        QStringLiteral("FILE"), defaultKeyPath());
    const QCommandLineOption threads(QStringLiteral("threads"), QStringLiteral("Сколько запросов обслуживать сразу."),
                                     QStringLiteral("N"), QStringLiteral("32"));
    const QCommandLineOption openings(QStringLiteral("openings-per-minute"),
                                      QStringLiteral("Сколько раз в минуту один адрес может открывать приглашения."),
                                      QStringLiteral("N"), QStringLiteral("20"));
    const QCommandLineOption mostSessions(
        QStringLiteral("most-sessions"),
        QStringLiteral("Сколько сеансов теста может идти сразу во всем журнале (сеанс без действий полчаса не "
                       "считается)."),
        QStringLiteral("N"), QStringLiteral("500"));
    parser.addOptions({listen, cert, key, journalOption, pageDir, stationKey, threads, openings, mostSessions});
    // Answers --help and --version and refuses unknown options by ending the process itself, so
    // the code below runs only with a command line that was parsed.
    parser.process(application);

    const QString address = parser.value(listen);
    // The last colon parts host from port, since an IPv6 address has colons of its own:
    // "[::1]:8443" gives the host "::1", its brackets removed, and the port 8443.
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    bool numbered = false;
    web::ServerSettings settings;
    settings.host = address.left(colon).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    settings.port = address.mid(colon + 1).toInt(&numbered);
    // A colon at 0 means an empty host, as in ":8080", and -1 means no colon at all; both are
    // refused here, after the split, which does no harm with either value.
    if (colon <= 0 || !numbered || settings.port < 1 || settings.port > 65535) {
        return fail(UsageError, QStringLiteral("--listen: нужен адрес и порт, например 127.0.0.1:8080"));
    }
    settings.certificate = parser.value(cert);
    settings.privateKey = parser.value(key);
    // True when exactly one of the two is given. An option passed with an empty value counts as
    // not given.
    if (settings.certificate.isEmpty() != settings.privateKey.isEmpty()) {
        return fail(UsageError, QStringLiteral("--cert и --key задаются вместе"));
    }
    // Plain HTTP is let through only on a loopback host. From here on an empty certificate
    // therefore implies a local address, which the notice before serving relies on.
    if (settings.certificate.isEmpty() && !loopback(settings.host)) {
        return fail(UsageError, QStringLiteral("без --cert и --key сервер слушает только 127.0.0.1: ответы по сети "
                                               "передаются лишь через HTTPS; дайте сертификат или поставьте сервер "
                                               "за обратный прокси с HTTPS на этой машине"));
    }
    // toInt sets numbered anew at each call, so the flag can be shared by the checks; text that is
    // no number gives 0 and false. The defaults pass through the same checks as typed values.
    settings.threads = parser.value(threads).toInt(&numbered);
    if (!numbered || settings.threads < 1 || settings.threads > 256) {
        return fail(UsageError, QStringLiteral("--threads: нужно целое число от 1 до 256"));
    }
    settings.sessionsPerAddressPerMinute = parser.value(openings).toInt(&numbered);
    if (!numbered || settings.sessionsPerAddressPerMinute < 1) {
        return fail(UsageError, QStringLiteral("--openings-per-minute: нужно целое число больше нуля"));
    }
    const int sessionsAtOnce = parser.value(mostSessions).toInt(&numbered);
    if (!numbered || sessionsAtOnce < 1) {
        return fail(UsageError, QStringLiteral("--most-sessions: нужно целое число больше нуля"));
    }
    // The option has no default, so it must be given, and it must name a folder that exists.
    if (!parser.isSet(pageDir) || !QDir(parser.value(pageDir)).exists()) {
        return fail(UsageError, QStringLiteral("--page-dir: нужна папка файлов страницы теста"));
    }
    settings.pageFolder = parser.value(pageDir);
    if (!parser.isSet(journalOption)) {
        return fail(UsageError, QStringLiteral("--journal: нужен журнал, файл или postgresql://сервер/база"));
    }
    // Judges the location as it was written; the journal itself is first checked in prepare(),
    // whose failure is reported as Failure and not as a usage error.
    const journal::JournalLocation location(parser.value(journalOption));
    if (!location.usable()) {
        return fail(UsageError, QStringLiteral("--journal: %1").arg(location.problem()));
    }

    // An empty keys.keys means that the key could be neither loaded nor made, and problem then
    // says why. It must be checked before the dereference below.
    journal::StationKey keys = journal::loadOrMakeStationKey(parser.value(stationKey));
    if (!keys.keys) {
        return fail(Failure, keys.problem);
    }
    // Only the signing keys are moved out; keys.id is copied, because it is printed further down.
    // The station's name carries the host name, which tells servers on different machines apart.
    web::BrowserSessions sessions(location,
                                  {std::move(*keys.keys), keys.id,
                                   QStringLiteral("VELTWeb ") + QHostInfo::localHostName(),
                                   QStringLiteral(BELBIN_VERSION)},
                                  sessionsAtOnce);
    // Done before serving, so that a journal that cannot be used stops the program at once with
    // its reason instead of failing the first requests.
    try {
        sessions.prepare();
    } catch (const journal::JournalError& error) {
        return fail(Failure, QStringLiteral("журнал не открыт: %1").arg(error.reason()));
    }
    // Printed at each start that gets this far, whether or not the station has been approved
    // already.
    std::fprintf(stderr, "VELTWeb: станция %s; проводящий подтверждает ее командой VELTJournal stations approve\n",
                 keys.id.toLatin1().constData());
    if (settings.certificate.isEmpty()) {
        std::fprintf(stderr,
                     "VELTWeb: HTTP без шифрования, только на %s: для проверки или за обратным прокси с HTTPS "
                     "на этой машине\n",
                     settings.host.toLatin1().constData());
    }
    QString problem;
    // The sessions are passed by reference and belong to main, so they outlive the call. On false,
    // problem holds the reason to show.
    if (!web::serve(settings, sessions, problem)) {
        return fail(Failure, problem);
    }
    return 0;
}
