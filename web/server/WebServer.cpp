// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/server/WebServer.h"

#include "web/server/OpeningLimit.h"
#include "web/server/PageFiles.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include <latch>
#include <memory>
#include <string>

namespace web {

namespace {

// Runs the web server that hands out the page's files and answers the questionnaire's API from
// BrowserSessions. serve picks plain HTTP or TLS, lets Routes set the limits and handlers, then
// binds, widens the accept queue and blocks while requests are served. An API request passes the
// header limit, is parsed by bodyOf, reaches its handler and leaves as JSON through write. The
// handlers run on pool threads and share one Routes object with its sessions, opening limit and
// page files.
constexpr std::size_t LargestBody = 2048;
// The library bounds each header line (8 KiB) as it was built; a request's headers together are bounded here.
constexpr std::size_t LargestHeaders = 4096;
constexpr time_t SecondsPerRequest = 10;

void setCommonHeaders(httplib::Response& response, bool secure) {
    // Everything is forbidden first, then reopened kind by kind for the page's own origin. Inline
    // scripts and styles stay blocked, so both must come as files; 'wasm-unsafe-eval' lets the
    // browser compile the WebAssembly module.
    response.set_header("Content-Security-Policy",
                        "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self'; "
                        "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
    response.set_header("X-Frame-Options", "DENY");
    response.set_header("Cross-Origin-Opener-Policy", "same-origin");
    response.set_header("Cross-Origin-Resource-Policy", "same-origin");
    // Browsers heed this header only over HTTPS. The age is in seconds: 365 days of 86400 make
    // 31536000.
    if (secure) {
        response.set_header("Strict-Transport-Security", "max-age=31536000");
    }
}

void write(httplib::Response& response, const Answer& answer, bool secure) {
    response.status = answer.status;
    response.set_header("Cache-Control", "no-store");
    // Without a new cookie no Set-Cookie is sent and the browser keeps the one it has. The name
    // must match the one sessionCookieOf looks for.
    if (!answer.sessionCookie.isEmpty()) {
        response.set_header("Set-Cookie", "velt_session=" + answer.sessionCookie.toStdString() +
                                              "; Path=/; HttpOnly; SameSite=Strict" + (secure ? "; Secure" : ""));
    }
    response.set_content(QJsonDocument(answer.body).toJson(QJsonDocument::Compact).toStdString(),
                         "application/json; charset=utf-8");
}

// The session's cookie of the request, if it sent one.
QString sessionCookieOf(const httplib::Request& request) {
    const std::string header = request.get_header_value("Cookie");
    const std::string name = "velt_session=";
    std::size_t at = 0;
    while ((at = header.find(name, at)) != std::string::npos) {
        // The name counts only where a cookie starts. In "my_velt_session=1; velt_session=ab" the
        // hit at 3 follows an underscore and is passed over, the search resumes at 16, and the hit
        // at 19 follows a blank and yields "ab".
        if (at == 0 || header[at - 1] == ' ' || header[at - 1] == ';') {
            const std::size_t end = header.find(';', at);
            return QString::fromStdString(
                header.substr(at + name.size(), end == std::string::npos ? std::string::npos : end - at - name.size()));
        }
        at += name.size();
    }
    return {};
}

// The request's body as a JSON object; nothing when it is none.
std::optional<QJsonObject> bodyOf(const httplib::Request& request) {
    // A prefix test, so "application/json; charset=utf-8" passes too; a missing header reads as
    // empty and is refused.
    if (request.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

// The registered handlers capture this, so the object must stay alive and in place as long as the
// server may call them. It borrows the server and the sessions but owns the opening limit and the
// page files.
class Routes {
public:
    Routes(httplib::Server& server, const ServerSettings& settings, BrowserSessions& sessions)
        : server_(server), sessions_(sessions), secure_(!settings.certificate.isEmpty()),
          openings_(settings.sessionsPerAddressPerMinute), page_(settings.pageFolder) {
        server_.set_payload_max_length(LargestBody);
        server_.set_read_timeout(SecondsPerRequest, 0);
        server_.set_write_timeout(SecondsPerRequest, 0);
        // A kept connection occupies a pool thread even while idle, so it is given up after 5 idle
        // seconds or 100 requests.
        server_.set_keep_alive_timeout(5);
        server_.set_keep_alive_max_count(100);
        // Nagle's wait would hold an answer's body back until the browser acknowledged its headers.
        server_.set_tcp_nodelay(true);
        const auto threads = static_cast<std::ptrdiff_t>(settings.threads);
        // The library calls this when it begins to listen and takes ownership of the returned
        // pool.
        server_.new_task_queue = [this, threads] {
            auto* pool = new httplib::ThreadPool(static_cast<std::size_t>(threads));
            // Each thread connects to the journal before its first request, so that no browser waits for a
            // connection's opening (it checks the journal's whole schema). Each waits for the others to start, so that
            // every thread takes one.
            auto started = std::make_shared<std::latch>(threads);
            for (std::ptrdiff_t thread = 0; thread < threads; ++thread) {
                // Pool size, job count and latch count must stay equal: with fewer threads than
                // the latch expects, the waiting jobs would never be released. The shared pointer
                // keeps the latch alive after this function returns.
                pool->enqueue([this, started] {
                    started->arrive_and_wait();
                    sessions_.connectThisThread();
                });
            }
            return pool;
        };
        server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
            std::size_t size = request.path.size();
            for (const auto& [name, value] : request.headers) {
                // The 4 stands for the colon, blank and line end of a header line: "Host" with
                // "abc" counts 4 + 3 + 4 = 11.
                size += name.size() + value.size() + 4;
            }
            if (size <= LargestHeaders) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            write(response,
                  refusal(431, "headers_too_large",
                          QStringLiteral("Заголовки запроса слишком велики: очистите cookie этого сайта и повторите.")),
                  secure_);
            return httplib::Server::HandlerResponse::Handled;
        });
        server_.set_post_routing_handler(
            [this](const httplib::Request&, httplib::Response& response) { setCommonHeaders(response, secure_); });
        server_.set_error_handler([this](const httplib::Request&, httplib::Response& response) {
            // The library also calls this for refusals the handlers wrote; their body already
            // gives a reason and must survive. Answers without a body, such as the library's own
            // 404 or 413, get their text here.
            if (response.body.empty()) {
                write(response, refusalFor(response.status), secure_);
                setCommonHeaders(response, secure_);
            }
        });
        for (const std::string& path : page_.paths()) {
            server_.Get(path, [this, path](const httplib::Request& request, httplib::Response& response) {
                // The lookup uses the path registered at startup, not the one in the request, of
                // which only Accept-Encoding is passed on.
                const PageAnswer answer = page_.answer(path, request.get_header_value("Accept-Encoding"));
                response.set_header("Cache-Control", "no-cache");
                // Vary goes with the plain copy as well, or a cache could hand one encoding to a
                // browser that asked for the other.
                if (answer.servedEitherWay) {
                    response.set_header("Vary", "Accept-Encoding");
                }
                if (answer.gzipped) {
                    response.set_header("Content-Encoding", "gzip");
                }
                response.set_content(answer.bytes, answer.type);
            });
        }
        api("open", [this](const httplib::Request& request, const QJsonObject& body) {
            // Asked before sessions_ is touched, so an attempt over the limit leaves the sessions
            // as they were. A malformed body is refused earlier, in api, and is not counted.
            if (!openings_.admit(request.remote_addr)) {
                return refusal(429, "too_many",
                               QStringLiteral("Слишком много попыток открыть приглашение: подождите минуту и "
                                              "повторите."));
            }
            return sessions_.open(body, sessionCookieOf(request));
        });
        api("state",
            [this](const httplib::Request& request, const QJsonObject&) { return sessions_.state(proofOf(request)); });
        api("begin", [this](const httplib::Request& request, const QJsonObject& body) {
            return sessions_.begin(body, proofOf(request));
        });
        api("topic", [this](const httplib::Request& request, const QJsonObject& body) {
            return sessions_.topic(body, proofOf(request));
        });
    }

private:
    // The browser attaches the cookie by itself, while the token header has to be set by a script.
    // Either one missing arrives as an empty string; judging the pair is left to sessions_.
    static SessionProof proofOf(const httplib::Request& request) {
        return {sessionCookieOf(request), QString::fromStdString(request.get_header_value("X-CSRF-Token"))};
    }

    static Answer refusalFor(int status) {
        if (status == 413) {
            return refusal(413, "too_large", QStringLiteral("Запрос слишком велик: обновите страницу и повторите."));
        }
        if (status == 404) {
            return refusal(404, "not_found", QStringLiteral("Такой страницы нет: откройте ссылку-приглашение."));
        }
        return refusal(status, "refused", QStringLiteral("Запрос отклонен: обновите страницу и повторите."));
    }

    // Registers a POST under /api/ and keeps a copy of the handler. The handler runs only with a
    // parsed JSON object, so even "state", which ignores its body, needs at least {} from the
    // caller.
    template <typename Handler> void api(const char* verb, Handler handler) {
        server_.Post(std::string("/api/") + verb, [this, handler](const httplib::Request& request,
                                                                  httplib::Response& response) {
            const std::optional<QJsonObject> body = bodyOf(request);
            write(response,
                  body ? handler(request, *body)
                       : refusal(400, "malformed", QStringLiteral("Запрос не понят: обновите страницу и повторите.")),
                  secure_);
        });
    }

    httplib::Server& server_;
    BrowserSessions& sessions_;
    bool secure_;
    OpeningLimit openings_;
    PageFiles page_;
};

} // namespace

bool serve(const ServerSettings& settings, BrowserSessions& sessions, QString& problem) {
    std::unique_ptr<httplib::Server> server;
    if (settings.certificate.isEmpty()) {
        server = std::make_unique<httplib::Server>();
    } else {
        auto secure = std::make_unique<httplib::SSLServer>(settings.certificate.toLocal8Bit().constData(),
                                                           settings.privateKey.toLocal8Bit().constData());
        if (!secure->is_valid()) {
            problem = QStringLiteral("сертификат или ключ не читаются: проверьте --cert и --key (PEM) и права на них");
            return false;
        }
        server = std::move(secure);
    }
    // Built before binding, so that limits and handlers are in place for the first request, and
    // after the server, so that it is destroyed before the server it refers to.
    const Routes routes(*server, settings, sessions);
    socket_t listening = INVALID_SOCKET;
    // Setting this callback replaces the library's own, hence the call to the default options
    // first. The library may try several addresses in turn; the last socket seen is the one that
    // was bound.
    server->set_socket_options([&listening](socket_t socket) {
        httplib::default_socket_options(socket);
        listening = socket;
    });
    if (!server->bind_to_port(settings.host.toStdString().c_str(), settings.port)) {
        problem = QStringLiteral("адрес %1:%2 не занять: он занят или недоступен; укажите другой в --listen")
                      .arg(settings.host)
                      .arg(settings.port);
        return false;
    }
    // The library listens with room for five connections not yet accepted: browsers that connect at once beyond
    // them would be dropped or reset by the system before the server saw them. Listening again widens the room.
    ::listen(listening, SOMAXCONN);
    std::fprintf(stderr, "VELTWeb: слушает %s:%d\n", settings.host.toStdString().c_str(), settings.port);
    // Blocks until the server stops, so the startup message has to be printed before it.
    server->listen_after_bind();
    return true;
}

} // namespace web
