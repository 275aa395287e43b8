// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/cli/Command.h"
#include "conductor/cli/Console.h"
#include "conductor/cli/ExitCode.h"
#include "conductor/cli/JournalAccess.h"
#include "conductor/core/TeamChoice.h"
#include "conductor/report/TeamReport.h"
#include "journal/TeamNames.h"

namespace conductor {

namespace {

// Writes a report on a team whose members are named by code or by a team name kept in the journal.
// All options are checked before the journal is opened. The tests are read once: the verified ones
// go to chosenTeam, which builds the team through teamOf, while the full list is kept for the
// verdict on verification. Trouble with the team arrives as a TeamProblem, which run turns into a
// message and an exit code.
class TeamCommand : public Command {
public:
    QString name() const override { return QStringLiteral("team"); }
    QString usage() const override {
        return QStringLiteral("team (--code CODE)... | --team NAME --format pdf|csv --output FILE "
                              "[--view self|observers|combined] [--journal LOCATION] [--passphrase-stdin]");
    }
    QString summary() const override {
        return QStringLiteral("записывает отчет о команде (от 2 до 200 участников): кто какие роли предпочитает, "
                              "пробелы и перегруженные роли; у каждого кода считается его последний завершенный тест");
    }
    QList<QCommandLineOption> options() const override {
        return {
            QCommandLineOption(QStringLiteral("code"),
                               QStringLiteral("team: участник с этим кодом (по его последнему завершенному тесту)."),
                               QStringLiteral("CODE")),
            QCommandLineOption(QStringLiteral("team"),
                               QStringLiteral("team: участники — коды тестов, которым дано это название команды."),
                               QStringLiteral("NAME")),
            QCommandLineOption(QStringLiteral("format"), QStringLiteral("team: pdf или csv."),
                               QStringLiteral("FORMAT")),
            QCommandLineOption(QStringLiteral("output"), QStringLiteral("Файл, в который записать."),
                               QStringLiteral("FILE")),
            QCommandLineOption(QStringLiteral("view"),
                               QStringLiteral("team: self — по самооценке (по умолчанию), observers — по среднему "
                                              "оценок наблюдателей, combined — по среднему того и другого."),
                               QStringLiteral("VIEW"), QStringLiteral("self")),
            journalOption(),
            passphraseStdinOption(),
        };
    }

    int run(const QCommandLineParser& parsed, Console& console) const override {
        const QStringList codes = parsed.values(QStringLiteral("code"));
        const QString teamName = parsed.value(QStringLiteral("team")).simplified();
        // Equal emptiness means both were given or neither, and both cases are refused. A --team
        // made only of spaces is empty after simplified() and counts as not given.
        if (codes.isEmpty() == teamName.isEmpty()) {
            throw UsageProblem(QStringLiteral("нужны --code CODE для каждого участника или --team NAME"));
        }
        const QString format = parsed.value(QStringLiteral("format"));
        // The comparison is exact, so "PDF" is refused. The format is taken from this option, not
        // from the ending of the output name as in stats.
        if (format != QStringLiteral("pdf") && format != QStringLiteral("csv")) {
            throw UsageProblem(QStringLiteral("--format: pdf или csv"));
        }
        // The option defaults to "self", so leaving out --view still gives a name to look up; no
        // result means the name given is unknown.
        const std::optional<belbin::analysis::TeamView> view =
            belbin::analysis::teamViewNamed(parsed.value(QStringLiteral("view")).toStdString());
        if (!view) {
            throw UsageProblem(QStringLiteral("--view: self, observers или combined"));
        }
        const QString output = checkedOutput(parsed);
        const std::unique_ptr<journal::JournalReader> reader = openJournal(parsed, console);
        const std::vector<journal::StoredTest> tests = reader->tests();
        // Optional because it is filled inside the try block and used after it. The handler
        // returns on both of its outcomes, so the team is set wherever it is dereferenced below.
        std::optional<Team> team;
        try {
            // The list made by verifiedTests lives until the end of this statement, which covers
            // the whole call; chosenTeam keeps a pointer to it in viewing.
            team = chosenTeam(*reader, verifiedTests(tests), codes, teamName, *view);
        } catch (const TeamProblem& problem) {
            console.error(problem.message());
            // The result is dropped on purpose of the return below: the exit code reports the
            // trouble with the team, whatever the verification finds.
            exitCodeOfVerification(tests, console);
            // A wrong team size counts as a usage error; other kinds, an unknown team name among
            // them, return NoTeamMember.
            return problem.kind() == TeamProblem::Kind::TeamSize ? UsageError : NoTeamMember;
        }
        const int exitCode = exitCodeOfOutput(
            writeTeamReport(*team, teamName, format == QStringLiteral("pdf") ? TeamFormat::Pdf : TeamFormat::Csv,
                            output),
            console);
        // The verdict on verification covers all tests read from the journal, not just those of
        // the members, and is asked for only after a successful write.
        return exitCode == Success ? exitCodeOfVerification(tests, console) : exitCode;
    }

private:
    // Relies on run having let through exactly one of codes and teamName, so an empty name means
    // that the members come from codes.
    static Team chosenTeam(journal::JournalReader& reader, const std::vector<journal::StoredTest>& tests,
                           const QStringList& codes, const QString& teamName, belbin::analysis::TeamView view) {
        // The Self norms are loaded whichever view was chosen; if there are none, teamOf gets a
        // null pointer.
        const std::optional<NamedNorms> norms = defaultNorms(reader, questionnaire::Perspective::Self);
        const NamedNorms* readAgainst = norms ? &*norms : nullptr;
        // The assessments point at the whole list passed in, even when the members come from a
        // team name. Narrowing them to ofTeam would hide from teamOf the tests that do not carry
        // that name.
        const TeamViewing viewing{.view = view, .assessments = &tests};
        if (teamName.isEmpty()) {
            std::vector<std::string> named;
            for (const QString& code : codes) {
                named.push_back(code.toStdString());
            }
            return teamOf(tests, named, readAgainst, viewing);
        }
        const std::vector<journal::StoredTest> ofTeam = testsOfTeam(tests, journal::TeamNames::read(reader), teamName);
        // An unknown name and a name with no test in the given list end alike here, before teamOf
        // is called with nobody in it.
        if (ofTeam.empty()) {
            throw TeamProblem(TeamProblem::Kind::NoSuchTeam,
                              QStringLiteral("в журнале нет команды «%1»").arg(teamName));
        }
        return teamOf(ofTeam, codesOf(ofTeam), readAgainst, viewing);
    }
};

} // namespace

std::unique_ptr<Command> makeTeamCommand() {
    return std::make_unique<TeamCommand>();
}

} // namespace conductor
