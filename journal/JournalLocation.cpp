// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalLocation.h"

#include "common/SettingsKeys.h"
#include "journal/Dialect.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <array>

namespace journal {

namespace {

QString dataFolderFile(const QString& name) {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(dataHome).filePath(settings::Organisation + QLatin1Char('/') + settings::StationApplication +
                                   QLatin1Char('/') + name);
}

const std::array<QString, 2> ServerSchemes = {QStringLiteral("postgresql://"), QStringLiteral("postgres://")};

// The options of the client library a location may carry. Host, port, user and database have their places
// in the address itself; a password never belongs in a location.
const std::array<QString, 14> AllowedOptions = {
    QStringLiteral("sslmode"),
    QStringLiteral("sslrootcert"),
    QStringLiteral("sslcert"),
    QStringLiteral("sslkey"),
    QStringLiteral("sslcrl"),
    QStringLiteral("connect_timeout"),
    QStringLiteral("application_name"),
    QStringLiteral("keepalives"),
    QStringLiteral("keepalives_idle"),
    QStringLiteral("keepalives_interval"),
    QStringLiteral("keepalives_count"),
    QStringLiteral("tcp_user_timeout"),
    QStringLiteral("target_session_attrs"),
    QStringLiteral("gssencmode"),
};

// The driver joins the options into one line of key=value words, so a value may not break a word.
bool isPlainValue(const QString& value) {
    return !value.isEmpty() && std::all_of(value.begin(), value.end(), [](QChar c) {
        return c.isLetterOrNumber() || QStringLiteral("._-/:+,").contains(c);
    });
}

struct ParsedServerAddress {
    std::optional<ServerAddress> address;
    QString problem; // why the text is no usable address, in Russian; empty when address is set
};

ParsedServerAddress refused(const QString& problem) {
    return {std::nullopt, problem};
}

bool namesServer(const QString& text) {
    return std::any_of(ServerSchemes.begin(), ServerSchemes.end(),
                       [&](const QString& scheme) { return text.startsWith(scheme, Qt::CaseInsensitive); });
}

const QString PasswordRefused = QStringLiteral("пароль в адресе журнала не допускается: укажите его в файле "
                                               "~/.pgpass пользователя станции");

const QString Miswritten = QStringLiteral("адрес сервера журнала записан неверно");

// The server's own machine: a local name or address, or the folder of its Unix socket.
bool isLocalHost(const QString& host) {
    return host.startsWith(QLatin1Char('/')) || host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
           host == QStringLiteral("127.0.0.1") || host == QStringLiteral("::1");
}

// Across the network the password from ~/.pgpass and the journal's rows would otherwise go in the clear, or to
// whoever answers in the server's name: the client library's own default tries TLS, but goes on without it when
// the server refuses and takes a certificate of anybody.
void requireVerifiedTls(ServerAddress& address) {
    if (!isLocalHost(address.host) && !address.hasOption(QStringLiteral("sslmode"))) {
        address.options << QStringLiteral("sslmode=verify-full");
    }
}

// The URL as it is read, and the folder of the Unix socket it names instead of a host, if it does: a URL's host
// holds no "/", so the folder gives its place to a name the URL takes.
struct SocketFolder {
    QString url;
    QString folder;
};

SocketFolder withoutSocketFolder(const QString& location, qsizetype authorityStart, const QString& authority) {
    const qsizetype hostStart = authority.lastIndexOf(QLatin1Char('@')) + 1;
    const QString encodedHost = authority.mid(hostStart).section(QLatin1Char(':'), 0, 0);
    if (!encodedHost.startsWith(QStringLiteral("%2F"), Qt::CaseInsensitive)) {
        return {location, QString()};
    }
    const QString folder = QUrl::fromPercentEncoding(encodedHost.toUtf8());
    return {QString(location).replace(authorityStart + hostStart, encodedHost.size(), QStringLiteral("localhost")),
            folder};
}

// A password, a missing part or an unknown option is refused with its reason.
ParsedServerAddress readServerAddress(const QString& location) {
    const qsizetype authorityStart = location.indexOf(QStringLiteral("//")) + 2;
    const QString afterScheme = location.mid(authorityStart);
    const QString authority = afterScheme.left(afterScheme.indexOf(QRegularExpression(QStringLiteral("[/?#]"))));
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0 && authority.left(at).contains(QLatin1Char(':'))) {
        return refused(PasswordRefused);
    }
    const SocketFolder socket = withoutSocketFolder(location, authorityStart, authority);
    if (!socket.folder.isEmpty() && !isPlainValue(socket.folder)) {
        return refused(Miswritten);
    }
    const QUrl url(socket.url, QUrl::StrictMode);
    if (!url.isValid()) {
        return refused(Miswritten);
    }
    if (!url.fragment().isEmpty()) {
        return refused(QStringLiteral("в адресе сервера журнала лишняя часть после #"));
    }
    ServerAddress address;
    address.user = url.userName(QUrl::FullyDecoded);
    address.host = socket.folder.isEmpty() ? url.host(QUrl::FullyDecoded) : socket.folder;
    if (address.host.isEmpty()) {
        return refused(QStringLiteral("в адресе сервера журнала нет имени сервера"));
    }
    if (url.port() == 0) {
        return refused(QStringLiteral("порт сервера журнала должен быть от 1 до 65535"));
    }
    address.port = url.port(address.port);
    address.database = url.path(QUrl::FullyDecoded).mid(1);
    if (address.database.isEmpty() || address.database.contains(QLatin1Char('/'))) {
        return refused(QStringLiteral("в адресе сервера журнала после имени сервера нужно имя базы данных: "
                                      "postgresql://сервер/база"));
    }
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (key == QStringLiteral("password")) {
            return refused(PasswordRefused);
        }
        if (std::find(AllowedOptions.begin(), AllowedOptions.end(), key) == AllowedOptions.end()) {
            return refused(QStringLiteral("неизвестный параметр адреса журнала «%1»").arg(key));
        }
        if (!isPlainValue(value)) {
            return refused(QStringLiteral("значение параметра «%1» адреса журнала записано неверно").arg(key));
        }
        address.options << key + QLatin1Char('=') + value;
    }
    requireVerifiedTls(address);
    return {address, QString()};
}

// A refused address may hold a password, before the @ or as an option: a message shows neither.
QString withoutPassword(QString address) {
    static const QRegularExpression beforeAt(QStringLiteral("^([a-zA-Z]+://[^/?#@:]*):[^/?#]*@"));
    static const QRegularExpression asOption(QStringLiteral("([?&]password=)[^&#]*"));
    return address.replace(beforeAt, QStringLiteral("\\1@")).replace(asOption, QStringLiteral("\\1***"));
}

QString absolutePath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

bool ServerAddress::hasOption(const QString& key) const {
    return std::any_of(options.begin(), options.end(),
                       [&](const QString& option) { return option.startsWith(key + QLatin1Char('=')); });
}

QString defaultJournalPath() {
    return dataFolderFile(QStringLiteral("journal.sqlite"));
}

QString defaultOutboxPath() {
    return dataFolderFile(QStringLiteral("outbox.sqlite"));
}

JournalChoice chooseJournalLocation() {
    const QString fromEnvironment = qEnvironmentVariable(LocationVariable);
    if (!fromEnvironment.isEmpty()) {
        return {fromEnvironment, true};
    }
    const QString fromSettings = settings::station().value(settings::JournalLocationKey).toString();
    if (!fromSettings.isEmpty()) {
        return {fromSettings, true};
    }
    return {defaultJournalPath(), false};
}

JournalLocation resolveJournalLocation() {
    return chooseJournalLocation().location;
}

JournalLocation::JournalLocation(const QString& text) : text_(text), onServer_(namesServer(text)) {
    if (onServer_) {
        ParsedServerAddress parsed = readServerAddress(text);
        serverAddress_ = std::move(parsed.address);
        problem_ = parsed.problem;
        return;
    }
    if (text.trimmed().isEmpty()) {
        problem_ = QStringLiteral("место журнала не указано: укажите файл журнала или адрес сервера");
        return;
    }
    filePath_ = text;
}

QString JournalLocation::shown() const {
    if (filePath_) {
        return QDir::toNativeSeparators(*filePath_);
    }
    return onServer_ ? withoutPassword(text_) : text_;
}

JournalLocation JournalLocation::anchored() const {
    return filePath_ ? JournalLocation(absolutePath(*filePath_)) : *this;
}

bool JournalLocation::missing() const {
    return filePath_ && !QFileInfo(*filePath_).isFile();
}

QStringList JournalLocation::files() const {
    // The file's companions (its log, the log's index) are known by the rule that refuses writing over them.
    return filePath_ ? QStringList{*filePath_} : QStringList();
}

const Dialect& JournalLocation::dialect() const {
    // A refused server address still names its engine: the opening then tells why it cannot be used.
    return onServer_ ? postgresDialect() : sqliteDialect();
}

QString JournalLocation::identity() const {
    if (filePath_) {
        return QStringLiteral("file:") + absolutePath(*filePath_);
    }
    if (serverAddress_) {
        const ServerAddress& address = *serverAddress_;
        // A host's name is the same in any case; a socket's folder is a path.
        const QString host = address.host.startsWith(QLatin1Char('/')) ? address.host : address.host.toLower();
        return QStringLiteral("server:%1@%2:%3/%4?%5")
            .arg(address.user, host)
            .arg(address.port)
            .arg(address.database, address.options.join(QLatin1Char('&')));
    }
    return QStringLiteral("unusable:") + text_;
}

} // namespace journal
