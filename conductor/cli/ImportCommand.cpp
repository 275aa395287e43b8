// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/cli/Command.h"
#include "conductor/cli/Console.h"
#include "conductor/cli/ExitCode.h"
#include "conductor/cli/JournalAccess.h"
#include "conductor/core/TestsFromFile.h"

namespace conductor {

namespace {

// Brings tests from a CSV file into the journal. run checks the format and the single file
// argument, reads the file whole into either a refusal or a list of tests, and only with a list
// opens the journal and writes. A refusal ends the run with its message and an exit code.
class ImportCommand : public Command {
public:
    QString name() const override { return QStringLiteral("import"); }
    QString usage() const override {
        return QStringLiteral("import --format csv FILE [--journal LOCATION] [--passphrase-stdin]");
    }
    QString summary() const override {
        return QStringLiteral(
            "вносит в журнал тесты из файла, выгруженного export --format csv (столбцы по названиям); файл "
            "проверяется целиком, и при первой ошибке ничего не записывается; тесты с id, которые уже есть в "
            "журнале, пропускаются; внесенные тесты подписаны проводящим как станцией «импорт»");
    }
    QList<QCommandLineOption> options() const override {
        // The description names its verb because the help gathers the meanings of --format from
        // several verbs under one entry.
        return {
            QCommandLineOption(QStringLiteral("format"), QStringLiteral("import: формат файла, csv."),
                               QStringLiteral("FORMAT")),
            journalOption(),
            passphraseStdinOption(),
        };
    }
    // Lets the file name past the check in runParsed; run then makes sure that there is exactly
    // one.
    bool takesArguments() const override { return true; }

    int run(const QCommandLineParser& parsed, Console& console) const override {
        if (parsed.value(QStringLiteral("format")) != QStringLiteral("csv")) {
            throw UsageProblem(QStringLiteral("import: нужно --format csv — файл в формате выгрузки export --format "
                                              "csv"));
        }
        const QStringList arguments = parsed.positionalArguments();
        if (arguments.isEmpty()) {
            throw UsageProblem(QStringLiteral("import: нужен файл CSV с тестами"));
        }
        if (arguments.size() > 1) {
            throw UsageProblem(QStringLiteral("лишний аргумент «%1»").arg(arguments.at(1)));
        }
        // The file is checked whole before the passphrase is asked for: a file refused touches no journal.
        const TestsFileReading read = readTestsFile(arguments.front());
        // get_if gives null when the reading holds tests, so past this block std::get below cannot
        // throw.
        if (const auto* refusal = std::get_if<TestsFileRefusal>(&read)) {
            console.error(refusal->message);
            // A file refused for its content gives 11; another kind of refusal gives 1.
            return refusal->kind == TestsFileRefusal::Kind::Refused ? RefusedImport : Failure;
        }
        const std::unique_ptr<journal::JournalReader> reader =
            openJournal(parsed, console, journal::ReadAccess::ChangesWhereAllowed);
        // The summary goes to standard error, with the program's name before it, even when all
        // went well; this verb puts nothing on standard output.
        console.error(importSummary(
            journal::TestImport::write(*reader, std::get<std::vector<journal::ImportedTestSteps>>(read))));
        return Success;
    }
};

} // namespace

std::unique_ptr<Command> makeImportCommand() {
    return std::make_unique<ImportCommand>();
}

} // namespace conductor
