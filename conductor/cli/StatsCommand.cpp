// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/cli/Command.h"
#include "conductor/cli/Console.h"
#include "conductor/cli/ExitCode.h"
#include "conductor/cli/JournalAccess.h"
#include "conductor/core/StatisticsTables.h"
#include "conductor/core/TeamChoice.h"
#include "conductor/report/StatisticsReport.h"
#include "journal/TeamNames.h"

#include <QFileInfo>

namespace conductor {

namespace {

// Computes statistics over the journal's tests for a period, optionally narrowed to one team, and
// writes them as PDF or CSV. The format comes from the ending of the output name, and another
// ending is a usage problem. Format, period and team name are settled before the journal is
// opened; then the tests are read, narrowed and written. The verification of the tests decides the
// exit code only when the writing succeeded.
StatisticsFormat formatOfOutput(const QString& output) {
    // suffix() is the part after the last dot, so "q1.final.CSV" gives "CSV" and is accepted as
    // CSV, while a name without a dot gives an empty suffix and is refused.
    const QString suffix = QFileInfo(output).suffix();
    if (suffix.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
        return StatisticsFormat::Pdf;
    }
    if (suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0) {
        return StatisticsFormat::Csv;
    }
    throw UsageProblem(
        QStringLiteral("--output: формат берется из окончания имени файла, .pdf или .csv, а не «%1»").arg(output));
}

class StatsCommand : public Command {
public:
    QString name() const override { return QStringLiteral("stats"); }
    QString usage() const override {
        return QStringLiteral("stats --output FILE.pdf|FILE.csv [--from DATE] [--to DATE] [--team NAME] "
                              "[--journal LOCATION] [--passphrase-stdin]");
    }
    QString summary() const override {
        return QStringLiteral("записывает статистику завершенных тестов: итоги по ролям, ответы на утверждения, "
                              "длительность, повторяемость; PDF или CSV по окончанию имени файла");
    }
    QList<QCommandLineOption> options() const override {
        return {
            QCommandLineOption(QStringLiteral("output"), QStringLiteral("Файл, в который записать."),
                               QStringLiteral("FILE")),
            fromOption(),
            toOption(),
            QCommandLineOption(QStringLiteral("team"),
                               QStringLiteral("stats: только тесты, которым дано это название команды."),
                               QStringLiteral("NAME")),
            journalOption(),
            passphraseStdinOption(),
        };
    }

    int run(const QCommandLineParser& parsed, Console& console) const override {
        const QString output = checkedOutput(parsed);
        const StatisticsFormat format = formatOfOutput(output);
        const journal::TestFilter period = periodOf(parsed);
        // simplified() trims the ends and turns inner runs of whitespace into one space, so "
        // North   team " is looked up as "North team".
        const QString teamName = parsed.value(QStringLiteral("team")).simplified();
        // Without this check a blank --team would look the same as no --team below, and the
        // statistics would cover the tests of the whole period.
        if (parsed.isSet(QStringLiteral("team")) && teamName.isEmpty()) {
            throw UsageProblem(QStringLiteral("--team: пустое название; укажите команду или уберите --team"));
        }
        const std::unique_ptr<journal::JournalReader> reader = openJournal(parsed, console);
        std::vector<journal::StoredTest> tests = reader->tests(period, true);
        if (!teamName.isEmpty()) {
            const QHash<QString, QString> teams = journal::TeamNames::read(*reader);
            // This asks whether the name is in the journal, not whether the team has tests in the
            // period. A known team without tests there passes and goes on with an empty list.
            if (!teams.values().contains(teamName)) {
                console.error(
                    QStringLiteral("в журнале нет команды «%1»: названия команд дает team-name").arg(teamName));
                return NoTeamMember;
            }
            // The narrowed list replaces the full one, so the verification at the end also looks
            // only at this team's tests.
            tests = testsOfTeam(tests, teams, teamName);
        }
        const int exitCode = exitCodeOfOutput(
            writeStatistics(statisticsOf(tests), statisticsScope(period.from, period.to, teamName), format, output),
            console);
        // A failure to write comes first and its code is returned as it is. After a successful
        // write the file stays in place even if the verification then gives another code.
        return exitCode == Success ? exitCodeOfVerification(tests, console) : exitCode;
    }
};

} // namespace

std::unique_ptr<Command> makeStatsCommand() {
    return std::make_unique<StatsCommand>();
}

} // namespace conductor
