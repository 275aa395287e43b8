// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalAccess.h"

#include "Command.h"
#include "Console.h"
#include "ExitCode.h"
#include "JournalError.h"
#include "JournalLocation.h"
#include "OutputFile.h"
#include "StatementRoles.h"

namespace conductor {

// The value name makes the option take a value; journalLocation looks it up under this same name.
QCommandLineOption journalOption() {
    return QCommandLineOption(QStringLiteral("journal"), QStringLiteral("Журнал по этому пути, а не по настройке."),
                              QStringLiteral("LOCATION"));
}

// Has no value name and so is a plain switch: the passphrase itself never stands on the command
// line.
QCommandLineOption passphraseStdinOption() {
    return QCommandLineOption(QStringLiteral("passphrase-stdin"),
                              QStringLiteral("Пароль одной строкой со стандартного ввода, а не с терминала."));
}

QString journalLocation(const QCommandLineParser& parsed) {
    if (!parsed.isSet(QStringLiteral("journal"))) {
        return journal::resolveJournalLocation();
    }
    const QString given = parsed.value(QStringLiteral("journal"));
    // Refused rather than treated as absent: a script whose variable is empty would otherwise work
    // on the configured journal without notice.
    if (given.isEmpty()) {
        throw UsageProblem(QStringLiteral("--journal: пустое значение; укажите файл журнала или адрес сервера, "
                                          "или уберите --journal, чтобы взять журнал из настройки"));
    }
    return given;
}

// The checks run in order: a name is given, a file can be written there, and it is not the
// journal's own. The last needs the journal's location, so an empty --journal is reported from
// here as well.
QString checkedOutput(const QCommandLineParser& parsed) {
    const QString output = parsed.value(QStringLiteral("output"));
    if (output.isEmpty()) {
        throw UsageProblem(QStringLiteral("нужен --output FILE"));
    }
    const QString refusal = outputRefusal(output);
    if (!refusal.isEmpty()) {
        throw UsageProblem(refusal);
    }
    // Resolved by the same function openJournal uses, so the output is compared with the very
    // journal the verb will read.
    const QString overJournal = journalFileRefusal(output, journalLocation(parsed));
    if (!overJournal.isEmpty()) {
        throw UsageProblem(overJournal);
    }
    return output;
}

// The passphrase is handed over as a callback, not as a value, so it is read only when opening
// asks for it. The callback refers to this function's locals and must not be kept after open
// returns.
std::unique_ptr<journal::JournalReader> openJournal(const QCommandLineParser& parsed, Console& console) {
    const bool fromStdin = parsed.isSet(QStringLiteral("passphrase-stdin"));
    // Checked before opening, so that a script without a terminal gets a usage message instead of
    // having its input consumed as a passphrase.
    if (!fromStdin && !console.stdinIsTerminal()) {
        throw UsageProblem(
            QStringLiteral("пароль спрашивается на терминале; без терминала укажите --passphrase-stdin"));
    }
    // The commands only read: they never change a journal, not even an older one's version.
    return journal::JournalReader::open(
        journalLocation(parsed),
        [&] { return fromStdin ? console.readLine() : console.askHidden(QStringLiteral("Пароль журнала: ")); },
        journal::ReadAccess::ReadOnly);
}

namespace {

std::string text(const QString& value) {
    return value.toStdString();
}

// An invalid moment, such as the end of a test that has none, gives an empty text.
std::string timeOfDay(const QDateTime& moment) {
    return moment.isValid() ? text(moment.time().toString(QStringLiteral("HH:mm:ss"))) : std::string();
}

} // namespace

ExportedTest exported(const journal::StoredTest& test) {
    ExportedTest row;
    row.id = text(test.id);
    row.station = text(test.station);
    row.code = text(test.code);
    row.surname = text(test.surname);
    // The date is that of the start alone: a test begun at 23:50 and ended at 00:10 is listed
    // under the first day.
    row.date = text(test.startedAt.date().toString(Qt::ISODate));
    row.start = timeOfDay(test.startedAt);
    row.end = timeOfDay(test.finishedAt);
    row.durationSeconds = test.durationSeconds;
    row.complete = test.complete;
    row.totals = test.totals;
    for (const journal::StoredTopic& topic : test.topics) {
        // The number becomes an array index, so one outside 1..Topics is passed over. Topic 1 goes
        // to index 0; a topic that is not stored keeps its place empty, and one stored twice keeps
        // the later entry.
        if (topic.topic >= 1 && topic.topic <= Topics) {
            row.topics[static_cast<std::size_t>(topic.topic - 1)] = TopicRow{topic.points, topic.struck};
        }
    }
    return row;
}

} // namespace conductor
