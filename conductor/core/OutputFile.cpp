// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/core/OutputFile.h"

#include "common/Utf8Text.h"
#include "journal/JournalLocation.h"
#include "testlogic/FileFailure.h"
#include "testlogic/OutputTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace conductor {

namespace {

// Words the reasons why an output file cannot be written. outputRefusal and journalFileRefusal are
// asked about a path before writing and answer with an empty text when they have no objection;
// unwritableOutput wraps the first as a writer's failure. outputWriteFailed serves afterwards,
// when a system call has failed, and keeps its error number beside the message.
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

QString journalFileRefusal(const QString& path, const journal::JournalLocation& journal) {
    const QStringList journalFiles = journal.files();
    // none_of holds for an empty list, so a journal without files refuses nothing. The comparison
    // is left to isDatabaseFile, since one file can be reached by differently written paths.
    if (std::none_of(journalFiles.begin(), journalFiles.end(), [&](const QString& file) {
            return belbin::isDatabaseFile(QFile::encodeName(path).toStdString(), QFile::encodeName(file).toStdString());
        })) {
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
    // An empty reason means there is no wording for this error number, so the system's own text is
    // shown instead.
    if (reason.empty()) {
        return {QStringLiteral("не удается записать «%1»: ошибка системы (%2); проверьте диск и повторите")
                    .arg(shown(path), systemText),
                errorNumber};
    }
    // The folder is named in full: for a plain "out.csv" it is the current directory, which the
    // path alone would not tell.
    return {QStringLiteral("не удается записать «%1»: %2 (папка «%3»); %4")
                .arg(shown(path), fromUtf8(reason), shown(QFileInfo(path).absolutePath()),
                     fromUtf8(belbin::fileFailureRemedy(errorNumber))),
            errorNumber};
}

} // namespace conductor
