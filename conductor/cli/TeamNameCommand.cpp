// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/cli/Command.h"
#include "conductor/cli/Console.h"
#include "conductor/cli/ExitCode.h"
#include "conductor/cli/JournalAccess.h"
#include "conductor/core/AuditMemory.h"
#include "conductor/core/CountTexts.h"
#include "journal/TeamNames.h"

namespace conductor {

namespace {

// Sets or clears the team name of the tests given by id. run settles the ids and the name before
// it opens the journal, so a contradictory command line ends in a UsageProblem without the journal
// being touched. An empty name stands for clearing from chosenTeam through TeamNames::assign to
// the closing message. All ids are looked up before the assignment, and one unknown id stops the
// whole command.
class TeamNameCommand : public Command {
public:
    QString name() const override { return QStringLiteral("team-name"); }
    QString usage() const override {
        return QStringLiteral(
            "team-name (--id ID)... (--team NAME | --clear) [--journal LOCATION] [--passphrase-stdin]");
    }
    QString summary() const override {
        return QStringLiteral("дает тестам название команды (для team --team) или убирает их из команды");
    }
    QList<QCommandLineOption> options() const override {
        return {
            testIdOption(),
            QCommandLineOption(QStringLiteral("team"), QStringLiteral("team-name: название команды для тестов."),
                               QStringLiteral("NAME")),
            QCommandLineOption(QStringLiteral("clear"), QStringLiteral("team-name: убрать тесты из их команды.")),
            journalOption(),
            passphraseStdinOption(),
        };
    }

    int run(const QCommandLineParser& parsed, Console& console) const override {
        const QStringList ids = chosenTestIds(parsed);
        const QString team = chosenTeam(parsed);
        const std::unique_ptr<journal::JournalReader> reader =
            openJournal(parsed, console, journal::ReadAccess::ChangesWhereAllowed);
        const QStringList missing = missingTests(*reader, ids);
        if (!missing.isEmpty()) {
            console.error(noSuchTestsText(missing) + QStringLiteral("; ничего не изменено"));
            return NoSuchTest;
        }
        // The genitive fits both messages below, where the count follows "у" or "для": 1 gives "1
        // теста", 3 gives "3 тестов".
        const QString count =
            QString::fromStdString(countText(journal::TeamNames::assign(*reader, ids, team), TestsGenitive));
        // The entry just written is the last this program has seen.
        AuditMemory::check(*reader);
        // The two-argument arg fills both places in one pass, so a team name that itself contains
        // "%2" is printed as typed; chained arg calls would replace inside it.
        console.error(team.isEmpty() ? QStringLiteral("команда убрана у %1").arg(count)
                                     : QStringLiteral("команда «%1» назначена для %2").arg(team, count));
        return Success;
    }

private:
    // The name given with --team, or nothing with --clear.
    static QString chosenTeam(const QCommandLineParser& parsed) {
        const bool named = parsed.isSet(QStringLiteral("team"));
        // Equal answers mean both options or neither, and both cases are refused; past this point
        // exactly one is set.
        if (named == parsed.isSet(QStringLiteral("clear"))) {
            throw UsageProblem(QStringLiteral("нужен --team NAME или --clear, одно из двух"));
        }
        // Outer blanks go and inner runs shrink to one: "  A   B " becomes "A B". A name of blanks
        // alone becomes empty and is refused below, so it cannot pass for --clear.
        const QString team = parsed.value(QStringLiteral("team")).simplified();
        if (named && team.isEmpty()) {
            throw UsageProblem(
                QStringLiteral("--team: пустое название; чтобы убрать тесты из команды, укажите --clear"));
        }
        return team;
    }
};

} // namespace

std::unique_ptr<Command> makeTeamNameCommand() {
    return std::make_unique<TeamNameCommand>();
}

} // namespace conductor
