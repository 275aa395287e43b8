// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/cli/Command.h"
#include "conductor/cli/Console.h"
#include "conductor/cli/ExitCode.h"
#include "conductor/cli/JournalAccess.h"
#include "conductor/core/CsvFormat.h"
#include "conductor/core/ExportFiles.h"
#include "conductor/core/JournalNorms.h"
#include "conductor/report/XlsxExport.h"

namespace conductor {

namespace {

// Writes the journal's tests, narrowed by period and code, to a CSV file or an XLSX workbook. run
// checks the format, the output, the filter and the separator first and opens the journal after
// that, so a mistake in the options ends the run before the journal is opened. Then it reads the
// tests and the default norms, hands both to one of the two writers and makes the exit code from
// the result of the writing and the verification of the tests.
journal::TestFilter filterOf(const QCommandLineParser& parsed) {
    journal::TestFilter filter = periodOf(parsed);
    // Without --code the filter stays as periodOf made it; an empty value given to --code is still
    // set as the code.
    if (parsed.isSet(QStringLiteral("code"))) {
        filter.code = parsed.value(QStringLiteral("code"));
    }
    return filter;
}

char separatorOf(const QCommandLineParser& parsed) {
    if (!parsed.isSet(QStringLiteral("separator"))) {
        return ';';
    }
    const QString value = parsed.value(QStringLiteral("separator"));
    // The whole value must be one of the two characters, so ",," or an empty value is refused, and
    // at(0) and the conversion to Latin-1 below lose nothing.
    if (value != QStringLiteral(";") && value != QStringLiteral(",")) {
        throw UsageProblem(QStringLiteral("--separator: «;» или «,»"));
    }
    return value.at(0).toLatin1();
}

class ExportCommand : public Command {
public:
    QString name() const override { return QStringLiteral("export"); }
    QString usage() const override {
        return QStringLiteral(
            "export --format csv|csv-long|xlsx --output FILE [--journal LOCATION] [--passphrase-stdin] "
            "[--from DATE] [--to DATE] [--code CODE] [--separator ';'|',']");
    }
    QString summary() const override {
        return QStringLiteral("записывает тесты в CSV: csv — тест в строке, csv-long — утверждение в строке; xlsx — "
                              "книга с листами «Тесты» (как csv) и «Ответы» (как csv-long)");
    }
    QList<QCommandLineOption> options() const override {
        return {
            QCommandLineOption(QStringLiteral("format"), QStringLiteral("csv, csv-long или xlsx."),
                               QStringLiteral("FORMAT")),
            QCommandLineOption(QStringLiteral("output"), QStringLiteral("Файл, в который записать."),
                               QStringLiteral("FILE")),
            journalOption(),
            passphraseStdinOption(),
            fromOption(),
            toOption(),
            QCommandLineOption(QStringLiteral("code"), QStringLiteral("Только тесты с этим кодом."),
                               QStringLiteral("CODE")),
            QCommandLineOption(QStringLiteral("separator"),
                               QStringLiteral("Разделитель: «;» (по умолчанию, для русских таблиц) или «,»."),
                               QStringLiteral("SEPARATOR")),
        };
    }

    int run(const QCommandLineParser& parsed, Console& console) const override {
        const QString format = parsed.value(QStringLiteral("format"));
        const bool workbook = format == QStringLiteral("xlsx");
        // A missing --format reads as an empty string and is refused here like an unknown one.
        if (format != QStringLiteral("csv") && format != QStringLiteral("csv-long") && !workbook) {
            throw UsageProblem(QStringLiteral("--format: csv, csv-long или xlsx"));
        }
        const QString output = checkedOutput(parsed);
        const journal::TestFilter filter = filterOf(parsed);
        // Checked for xlsx as well, although only the CSV branch below uses it.
        const char separator = separatorOf(parsed);
        const std::unique_ptr<journal::JournalReader> reader = openJournal(parsed, console);
        const std::vector<journal::StoredTest> tests = reader->tests(filter, true);
        const DefaultNorms norms = defaultNormsOfEachKind(*reader);
        const OutputResult written =
            workbook ? writeXlsx(exportedTests(tests, norms), output)
                     : writeWholeFile(output, csvText(tests, format == QStringLiteral("csv-long"), separator, norms));
        // A failed write decides the exit code. The verification of the tests is looked at only
        // after a successful write, so a code from it comes with the file already written.
        const int exitCode = exitCodeOfOutput(written, console);
        return exitCode == Success ? exitCodeOfVerification(tests, console) : exitCode;
    }
};

} // namespace

std::unique_ptr<Command> makeExportCommand() {
    return std::make_unique<ExportCommand>();
}

} // namespace conductor
