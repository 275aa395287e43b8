// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/cli/Command.h"
#include "conductor/cli/Console.h"
#include "conductor/cli/ExitCode.h"
#include "conductor/cli/JournalAccess.h"
#include "conductor/core/AuditMemory.h"
#include "conductor/core/StationTexts.h"
#include "conductor/core/TerminalText.h"
#include "journal/StationApprovals.h"

namespace conductor {

namespace {

// The stations that asked to write to the journal, and the conductor's decisions about them: each signed, each
// with its entry in the audit.
class StationsCommand : public Command {
public:
    QString name() const override { return QStringLiteral("stations"); }
    QString usage() const override {
        return QStringLiteral("stations (list | approve (ID... | --all-pending) | revoke ID...) [--journal LOCATION] "
                              "[--passphrase-stdin]");
    }
    QString summary() const override {
        return QStringLiteral("list выводит станции (id, имя, когда просила, состояние, число тестов); approve "
                              "подтверждает станции, revoke отзывает их: ее тесты, записанные до отзыва, остаются");
    }
    QList<QCommandLineOption> options() const override {
        return {
            QCommandLineOption(QStringLiteral("all-pending"),
                               QStringLiteral("stations approve: подтвердить все станции, ожидающие подтверждения.")),
            journalOption(),
            passphraseStdinOption(),
        };
    }
    bool takesArguments() const override { return true; }

    int run(const QCommandLineParser& parsed, Console& console) const override {
        const QStringList words = parsed.positionalArguments();
        // value(0) gives an empty string when there are no words, so a bare "stations" matches no
        // action and ends in the usage problem at the bottom.
        const QString action = words.value(0);
        const QStringList ids = words.mid(1);
        const bool all = parsed.isSet(QStringLiteral("all-pending"));
        // Extra words are refused, not ignored: "stations list 7" fails this test and falls
        // through to the usage problem.
        if (action == QStringLiteral("list") && ids.isEmpty() && !all) {
            return list(parsed, console);
        }
        // Comparing the two conditions catches both wrong cases at once. With neither ids nor
        // --all-pending it is true == true and throws; with both it is false == false and throws;
        // with ids alone it is false == true and goes on.
        if (action == QStringLiteral("approve") && ids.isEmpty() == !all) {
            throw UsageProblem(QStringLiteral("stations approve: нужны id станций или --all-pending, одно из двух"));
        }
        if ((action == QStringLiteral("approve") || action == QStringLiteral("revoke")) && (!ids.isEmpty() || all)) {
            return decide(parsed, console, action == QStringLiteral("approve"), ids);
        }
        throw UsageProblem(
            QStringLiteral("нужно stations list, stations approve ID… (или --all-pending) или stations revoke ID…"));
    }

private:
    // The whole table is built in one string and printed after the loop, so an exception while
    // reading leaves no partial table behind.
    static int list(const QCommandLineParser& parsed, Console& console) {
        const std::unique_ptr<journal::JournalReader> reader = openJournal(parsed, console);
        // The first column holds the ids that approve and revoke take as arguments.
        std::string lines = "id\tимя\tзапрос\tсостояние\tтестов\n";
        int unproven = 0;
        for (const journal::KnownStation& station : journal::StationApprovals::read(*reader)) {
            unproven += station.standing == journal::StationStanding::Unproven ? 1 : 0;
            // The id, the name and the standing text go through escapedControls before they are
            // joined with tabs. The time and the count are formatted here from a fixed pattern and
            // a number, so they need no escaping.
            lines += escapedControls(station.id.toStdString()) + '\t' + escapedControls(station.name.toStdString()) +
                     '\t' + station.requestedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString() + '\t' +
                     escapedControls(stationStandingText(station).toStdString()) + '\t' +
                     std::to_string(station.tests) + '\n';
        }
        console.out(lines);
        // The table is printed in full before this, unproven stations included. With three
        // stations of which one is Unproven, the user sees three rows, then the message with the
        // number 1, and the command returns FailedTests.
        if (unproven > 0) {
            console.error(QStringLiteral("записи %1 станций изменены в обход программы: их тесты не считаются "
                                         "достоверными; подтвердите станцию заново, если она ваша")
                              .arg(unproven));
            return FailedTests;
        }
        return Success;
    }

    // Works all or nothing as to unknown ids: each id is looked up before any decision is written,
    // so a single wrong one changes nothing. An empty list with approving set stands for the
    // stations that are pending.
    static int decide(const QCommandLineParser& parsed, Console& console, bool approving, const QStringList& ids) {
        // Approving and revoking go through this reader, hence the access that list does not ask
        // for.
        const std::unique_ptr<journal::JournalReader> reader =
            openJournal(parsed, console, journal::ReadAccess::ChangesWhereAllowed);
        // Starts as all the ids asked for and loses those found in the journal; what is left is
        // unknown. removeAll also takes out repeats: for A, B, A with only A known, B remains.
        // With --all-pending the list is empty from the start, so the check passes.
        QStringList missing = ids;
        for (const journal::KnownStation& station : journal::StationApprovals::read(*reader)) {
            missing.removeAll(station.id);
        }
        if (!missing.isEmpty()) {
            console.error(QStringLiteral("в журнале нет станций с id %1: id — первый столбец stations list; ничего "
                                         "не изменено")
                              .arg(missing.join(QStringLiteral(", "))));
            return NoSuchTest;
        }
        // Revoking is settled first. After that an empty list can only come from --all-pending,
        // since run refuses an approve that has neither ids nor that option.
        const int decided = !approving      ? journal::StationApprovals::revoke(*reader, ids)
                            : ids.isEmpty() ? journal::StationApprovals::approvePending(*reader)
                                            : journal::StationApprovals::approve(*reader, ids);
        // The entries just written are the last this program has seen.
        AuditMemory::check(*reader);
        // The second half of the message appears only when fewer stations were decided than ids
        // given: 2 out of 3 adds it. With --all-pending ids.size() is 0, so it is never added.
        console.error((approving ? QStringLiteral("подтверждено станций: %1") : QStringLiteral("отозвано станций: %1"))
                          .arg(decided) +
                      (decided < ids.size()
                           ? QStringLiteral("; остальные уже были %1 или подтвердить их нельзя")
                                 .arg(approving ? QStringLiteral("подтверждены") : QStringLiteral("отозваны"))
                           : QString()));
        return Success;
    }
};

} // namespace

std::unique_ptr<Command> makeStationsCommand() {
    return std::make_unique<StationsCommand>();
}

} // namespace conductor
