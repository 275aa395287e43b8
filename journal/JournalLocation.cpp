// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalLocation.h"

#include "common/SettingsKeys.h"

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
    return QDir(dataHome).filePath(settings::Organisation + u'/' + settings::StationApplication + u'/' + name);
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

ParsedServerAddress refused(const QString& problem) {
    return {std::nullopt, problem};
}

} // namespace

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

QString resolveJournalLocation() {
    return chooseJournalLocation().location;
}

bool isServerLocation(const QString& location) {
    return std::any_of(ServerSchemes.begin(), ServerSchemes.end(),
                       [&](const QString& scheme) { return location.startsWith(scheme, Qt::CaseInsensitive); });
}

ParsedServerAddress parseServerLocation(const QString& location) {
    if (!isServerLocation(location)) {
        return refused(QStringLiteral("адрес сервера начинается с postgresql://"));
    }
    const QString afterScheme = location.mid(location.indexOf(QStringLiteral("//")) + 2);
    const QString authority = afterScheme.left(afterScheme.indexOf(QRegularExpression(QStringLiteral("[/?#]"))));
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0 && authority.left(at).contains(QLatin1Char(':'))) {
        return refused(QStringLiteral("пароль в адресе журнала не допускается: укажите его в файле ~/.pgpass "
                                      "пользователя станции"));
    }
    const QUrl url(location, QUrl::StrictMode);
    if (!url.isValid()) {
        return refused(QStringLiteral("адрес сервера журнала записан неверно"));
    }
    if (!url.fragment().isEmpty()) {
        return refused(QStringLiteral("в адресе сервера журнала лишняя часть после #"));
    }
    ServerAddress address;
    address.user = url.userName(QUrl::FullyDecoded);
    address.host = url.host(QUrl::FullyDecoded);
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
            return refused(QStringLiteral("пароль в адресе журнала не допускается: укажите его в файле ~/.pgpass "
                                          "пользователя станции"));
        }
        if (std::find(AllowedOptions.begin(), AllowedOptions.end(), key) == AllowedOptions.end()) {
            return refused(QStringLiteral("неизвестный параметр адреса журнала «%1»").arg(key));
        }
        if (!isPlainValue(value)) {
            return refused(QStringLiteral("значение параметра «%1» адреса журнала записано неверно").arg(key));
        }
        address.options << key + QLatin1Char('=') + value;
    }
    return {address, QString()};
}

} // namespace journal
