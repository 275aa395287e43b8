// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/cli/Command.h"
#include "conductor/cli/Console.h"
#include "conductor/cli/ExitCode.h"
#include "conductor/cli/JournalAccess.h"
#include "conductor/core/AuditMemory.h"
#include "conductor/core/ExportFiles.h"
#include "conductor/core/InvitationTexts.h"
#include "conductor/core/TerminalText.h"
#include "journal/Invitations.h"
#include "journal/JournalReader.h"

#include <QRegularExpression>

namespace conductor {

namespace {

// How long an invitation stays open: "7d", "12h" or "30m".
std::optional<qint64> lifetimeSeconds(const QString& text) {
    // One to five digits without a leading zero, then one unit letter: "0d", "07d" and "7" do not
    // match and give nullopt.
    static const QRegularExpression form(QStringLiteral("^([1-9][0-9]{0,4})([dhm])$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // Seconds are counted in 64 bits because the largest accepted value, 99999d, is 8639913600
    // seconds and would not fit into 32.
    const qint64 amount = match.captured(1).toLongLong();
    const QChar unit = match.captured(2).at(0);
    // "7d" gives 7 * 86400 = 604800, "12h" gives 43200 and "30m" gives 1800. The pattern lets
    // through three letters, so the last branch can mean minutes alone.
    return amount * (unit == QLatin1Char('d') ? 86400 : unit == QLatin1Char('h') ? 3600 : 60);
}

// Invitations to take a test in a browser: made, listed, withdrawn; the links go to the conductor alone.
class InviteCommand : public Command {
public:
    QString name() const override { return QStringLiteral("invite"); }
    QString usage() const override {
        return QStringLiteral("invite (--code CODE | --observer-of CODE [--code CODE]) [--expires 7d] [--count N] "
                              "--base-url URL [--output FILE.csv] | invite --list | invite --withdraw ID "
                              "[--journal LOCATION] [--passphrase-stdin]");
    }
    QString summary() const override {
        return QStringLiteral("создает приглашения пройти тест в браузере и выводит их ссылки (--output: CSV кода и "
                              "ссылки для рассылки); --list выводит состояние каждого, --withdraw отзывает");
    }
    QList<QCommandLineOption> options() const override {
        // The defaults "7d" and "1" are returned by value() when the option is absent, so they
        // pass through the same checks as typed values and need no branch of their own.
        return {
            QCommandLineOption(QStringLiteral("code"),
                               QStringLiteral("invite: код обследуемого; с --observer-of — код наблюдателя (без него "
                                              "наблюдатель вводит свой код сам или остается анонимным)."),
                               QStringLiteral("CODE")),
            QCommandLineOption(QStringLiteral("observer-of"),
                               QStringLiteral("invite: приглашение наблюдателю оценить человека с этим кодом."),
                               QStringLiteral("CODE")),
            QCommandLineOption(QStringLiteral("expires"),
                               QStringLiteral("invite: срок приглашения: 7d (дни), 12h (часы), 30m (минуты); по "
                                              "умолчанию 7d."),
                               QStringLiteral("TIME"), QStringLiteral("7d")),
            QCommandLineOption(QStringLiteral("count"),
                               QStringLiteral("invite: сколько приглашений создать (1–1000), по умолчанию 1."),
                               QStringLiteral("N"), QStringLiteral("1")),
            QCommandLineOption(QStringLiteral("base-url"),
                               QStringLiteral("invite: адрес страницы теста (https://…), к которому добавляется "
                                              "#приглашение."),
                               QStringLiteral("URL")),
            QCommandLineOption(QStringLiteral("output"), QStringLiteral("invite: CSV-файл кода и ссылки."),
                               QStringLiteral("FILE")),
            QCommandLineOption(QStringLiteral("list"), QStringLiteral("invite: вывести приглашения и их состояние.")),
            QCommandLineOption(QStringLiteral("withdraw"), QStringLiteral("invite: отозвать приглашение с этим id."),
                               QStringLiteral("ID")),
            journalOption(),
            passphraseStdinOption(),
        };
    }

    int run(const QCommandLineParser& parsed, Console& console) const override {
        // --code and --observer-of count as one action, since an observer's invitation may carry
        // both.
        const bool making = parsed.isSet(QStringLiteral("code")) || parsed.isSet(QStringLiteral("observer-of"));
        const int actions = (making ? 1 : 0) + (parsed.isSet(QStringLiteral("list")) ? 1 : 0) +
                            (parsed.isSet(QStringLiteral("withdraw")) ? 1 : 0);
        // The sum must be exactly 1. No action gives 0, and --list together with --code gives 2;
        // both are refused before anything is opened, so a mixed command never does half of what
        // was asked.
        if (actions != 1) {
            throw UsageProblem(QStringLiteral("нужно одно из трех: invite --code CODE (или --observer-of CODE), "
                                              "invite --list или invite --withdraw ID"));
        }
        if (parsed.isSet(QStringLiteral("list"))) {
            return list(parsed, console);
        }
        if (parsed.isSet(QStringLiteral("withdraw"))) {
            return withdraw(parsed, console);
        }
        return make(parsed, console);
    }

private:
    // Turns the options into a request and throws on the first one that does not fit. It touches
    // no journal, so make() can call it ahead of the passphrase.
    static journal::InvitationRequest requestOf(const QCommandLineParser& parsed) {
        journal::InvitationRequest request;
        request.code = parsed.value(QStringLiteral("code")).trimmed();
        request.assessedCode = parsed.value(QStringLiteral("observer-of")).trimmed();
        // The codes were trimmed above, so a value of blanks counts as empty. Without this check
        // such a value would look like no --observer-of at all, and the request would turn into
        // one for an assessed person.
        if (parsed.isSet(QStringLiteral("observer-of")) && request.assessedCode.isEmpty()) {
            throw UsageProblem(QStringLiteral("--observer-of: нужен код того, кого оценивает наблюдатель"));
        }
        // An observer's invitation may lack a code of its own, as the observer can enter one or
        // stay anonymous; any other invitation needs it.
        if (!request.observer() && request.code.isEmpty()) {
            throw UsageProblem(QStringLiteral("--code: нужен код обследуемого"));
        }
        const std::optional<qint64> lifetime = lifetimeSeconds(parsed.value(QStringLiteral("expires")));
        if (!lifetime) {
            throw UsageProblem(QStringLiteral("--expires: нужен срок вида 7d, 12h или 30m"));
        }
        // The lifetime is turned into a fixed moment here and runs from now, not from the end of
        // the passphrase prompt. All invitations of one call share it, as they are made from one
        // request.
        request.expiresAt = QDateTime::currentDateTime().addSecs(*lifetime);
        return request;
    }

    static QString baseUrlOf(const QCommandLineParser& parsed) {
        // The page's problem text is empty when the address is accepted; otherwise it becomes the
        // message, with the option's name in front. An absent --base-url goes the same way, as an
        // empty string.
        const InvitationPage page = invitationPage(parsed.value(QStringLiteral("base-url")));
        if (!page.problem.isEmpty()) {
            throw UsageProblem(QStringLiteral("--base-url: ") + page.problem);
        }
        return page.url;
    }

    // Checks every option first, then opens the journal, makes the invitations and at last hands
    // out their links.
    static int make(const QCommandLineParser& parsed, Console& console) {
        const journal::InvitationRequest request = requestOf(parsed);
        bool counted = false;
        // toInt() returns 0 for text that is no number, and the flag tells this apart from a typed
        // 0; both are refused. The help text names the upper limit as 1000, so it has to change
        // together with MostInvitationsAtOnce.
        const int count = parsed.value(QStringLiteral("count")).toInt(&counted);
        if (!counted || count < 1 || count > MostInvitationsAtOnce) {
            throw UsageProblem(QStringLiteral("--count: нужно целое число от 1 до %1").arg(MostInvitationsAtOnce));
        }
        const QString base = baseUrlOf(parsed);
        // An absent --output is allowed here and means that the links are printed. An option given
        // with an empty value goes to checkedOutput(), which refuses it, so below an empty output
        // stands for an absent option.
        const QString output = parsed.isSet(QStringLiteral("output")) ? checkedOutput(parsed) : QString();
        // Making invitations writes to the journal, so the read-only default of openJournal() is
        // not enough here.
        const std::unique_ptr<journal::JournalReader> reader =
            openJournal(parsed, console, journal::ReadAccess::ChangesWhereAllowed);
        const std::vector<journal::IssuedInvitation> issued = journal::Invitations::create(*reader, request, count);
        AuditMemory::check(*reader);
        std::string links;
        for (const journal::IssuedInvitation& invitation : issued) {
            links += invitationLink(base, invitation).toStdString() + '\n';
        }
        // The code in the CSV is that of the person assessed in both cases: for an observer's
        // invitation it is the --observer-of value, not the observer's own code.
        const std::string csv = invitationsCsv(issued, request.observer() ? request.assessedCode : request.code, base);
        // The links go to one place, the console or the file. When the file cannot be written, its
        // exit code is returned and the closing message is left out.
        if (output.isEmpty()) {
            console.out(links);
        } else if (const int exitCode = exitCodeOfOutput(writeWholeFile(output, csv), console); exitCode != Success) {
            return exitCode;
        }
        // The remark goes through console.error, so console.out carries nothing but links, one to
        // a line.
        console.error(QStringLiteral("создано приглашений: %1; каждая ссылка открывает тест один раз, передайте ее "
                                     "только тому, кому она предназначена")
                          .arg(issued.size()));
        return Success;
    }

    static int list(const QCommandLineParser& parsed, Console& console) {
        // Listing asks for no right to change, so the journal is opened with the read-only
        // default.
        const std::unique_ptr<journal::JournalReader> reader = openJournal(parsed, console);
        // The time is taken once, so all rows are judged at the same moment and two invitations
        // with the same expiry cannot show different states.
        const QDateTime now = QDateTime::currentDateTime();
        std::string lines = "id\tвид\tкод\tоцениваемый\tсоздано\tдо\tсостояние\tтест\n";
        for (const journal::ListedInvitation& invitation : journal::Invitations::list(*reader)) {
            const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
            lines += std::to_string(invitation.id) + '\t' + invitationKindText(invitation.observer()).toStdString() +
                     '\t' + escapedControls(invitation.code.toStdString()) + '\t' +
                     escapedControls(invitation.assessedCode.toStdString()) + '\t' +
                     invitation.createdAt.toString(format).toStdString() + '\t' +
                     invitation.expiresAt.toString(format).toStdString() + '\t' +
                     invitationStateText(invitation, now).toStdString() + '\t' + invitation.testId.toStdString() + '\n';
        }
        console.out(lines);
        return Success;
    }

    static int withdraw(const QCommandLineParser& parsed, Console& console) {
        bool numbered = false;
        // The flag catches text that is no number, and the lower bound catches 0 and negative
        // values, so no passphrase is asked for an id that cannot be right.
        const qint64 id = parsed.value(QStringLiteral("withdraw")).toLongLong(&numbered);
        if (!numbered || id < 1) {
            throw UsageProblem(QStringLiteral("--withdraw: нужен id приглашения, первый столбец invite --list"));
        }
        const std::unique_ptr<journal::JournalReader> reader =
            openJournal(parsed, console, journal::ReadAccess::ChangesWhereAllowed);
        // A false result covers an unknown id as well as an invitation already used or withdrawn.
        // The message names all of these cases, and the exit code differs from Success so that a
        // script notices that nothing was changed.
        if (!journal::Invitations::withdraw(*reader, id)) {
            console.error(QStringLiteral("приглашения %1 нет или оно уже пройдено или отозвано: посмотрите invite "
                                         "--list; ничего не изменено")
                              .arg(id));
            return NoSuchTest;
        }
        AuditMemory::check(*reader);
        console.error(QStringLiteral("приглашение %1 отозвано: его ссылка больше не открывает тест").arg(id));
        return Success;
    }
};

} // namespace

std::unique_ptr<Command> makeInviteCommand() {
    return std::make_unique<InviteCommand>();
}

} // namespace conductor
