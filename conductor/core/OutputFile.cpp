// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/core/OutputFile.h"

#include "journal/JournalLocation.h"
#include "testlogic/FileFailure.h"
#include "testlogic/OutputTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace conductor {

namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

QString outputRefusal(const QString& path) {
    const std::string_view refusal = belbin::outputTargetRefusal(QFile::encodeName(path).toStdString());
    if (refusal.empty()) {
        return {};
    }
    return QStringLiteral("«%1» — %2; укажите имя файла, который можно создать или заменить")
        .arg(shown(path), fromUtf8(refusal));
}

QString journalFileRefusal(const QString& path, const QString& journalLocation) {
    if (journal::isServerLocation(journalLocation) ||
        !belbin::isDatabaseFile(QFile::encodeName(path).toStdString(),
                                QFile::encodeName(journalLocation).toStdString())) {
        return {};
    }
    return QStringLiteral("«%1» — это файл журнала; запись туда уничтожила бы журнал, укажите другое имя файла")
        .arg(shown(path));
}

std::optional<OutputError> unwritableOutput(const QString& path) {
    QString refusal = outputRefusal(path);
    if (refusal.isEmpty()) {
        return std::nullopt;
    }
    return OutputError{std::move(refusal)};
}

OutputError outputWriteFailed(const QString& path, int errorNumber, const QString& systemText) {
    const std::string_view reason = belbin::fileFailureReason(errorNumber);
    if (reason.empty()) {
        return {QStringLiteral("не удается записать «%1»: ошибка системы (%2); проверьте диск и повторите")
                    .arg(shown(path), systemText),
                errorNumber};
    }
    return {QStringLiteral("не удается записать «%1»: %2 (папка «%3»); %4")
                .arg(shown(path), fromUtf8(reason), shown(QFileInfo(path).absolutePath()),
                     fromUtf8(belbin::fileFailureRemedy(errorNumber))),
            errorNumber};
}

} // namespace conductor
