// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/cli/JournalAccess.h"

#include "conductor/cli/Command.h"
#include "conductor/cli/Console.h"
#include "conductor/cli/ExitCode.h"
#include "conductor/core/CountTexts.h"
#include "conductor/core/OutputFile.h"
#include "journal/JournalError.h"
#include "journal/JournalLocation.h"
#include "journal/PassphraseStrength.h"

namespace conductor {

// Supplies what the journal commands share: option definitions, the reading of their values, the
// way to a passphrase and an open journal, and the turning of results into exit codes. A value
// that cannot be used is thrown as a UsageProblem, while problems found in the tests or in writing
// a file are told on the console and returned as a code. The functions hold no state between
// calls, so the order is the caller's: options and the output path are checked first, and
// openJournal() then asks for the passphrase.
QCommandLineOption journalOption() {
    return QCommandLineOption(QStringLiteral("journal"), QStringLiteral("Журнал по этому пути, а не по настройке."),
                              QStringLiteral("LOCATION"));
}

QCommandLineOption passphraseStdinOption() {
    return QCommandLineOption(QStringLiteral("passphrase-stdin"),
                              QStringLiteral("Пароль одной строкой со стандартного ввода, а не с терминала."));
}

QCommandLineOption testIdOption() {
    return QCommandLineOption(QStringLiteral("id"),
                              QStringLiteral("Тест с этим id (первый столбец list); delete, forget-surname и "
                                             "team-name берут несколько --id."),
                              QStringLiteral("ID"));
}

QCommandLineOption fromOption() {
    return QCommandLineOption(QStringLiteral("from"), QStringLiteral("Тесты начиная с этого дня (ГГГГ-ММ-ДД)."),
                              QStringLiteral("DATE"));
}

QCommandLineOption toOption() {
    return QCommandLineOption(QStringLiteral("to"), QStringLiteral("Тесты по этот день включительно (ГГГГ-ММ-ДД)."),
                              QStringLiteral("DATE"));
}

QDate dateOption(const QCommandLineParser& parsed, const QString& name) {
    const QString value = parsed.value(name);
    // A day that is not in the calendar, such as 2023-02-30, is invalid too. So is the empty value
    // of an absent option, which is why callers ask isSet() first.
    const QDate date = QDate::fromString(value, Qt::ISODate);
    if (!date.isValid()) {
        throw UsageProblem(QStringLiteral("--%1: дата в виде ГГГГ-ММ-ДД, а не «%2»").arg(name, value));
    }
    return date;
}

journal::TestFilter periodOf(const QCommandLineParser& parsed) {
    // A side that was not given keeps the filter's initial value, so one option alone leaves the
    // period open at the other end.
    journal::TestFilter filter;
    if (parsed.isSet(QStringLiteral("from"))) {
        filter.from = dateOption(parsed, QStringLiteral("from"));
    }
    if (parsed.isSet(QStringLiteral("to"))) {
        filter.to = dateOption(parsed, QStringLiteral("to"));
    }
    return filter;
}

journal::JournalLocation journalLocation(const QCommandLineParser& parsed) {
    // Absent and empty are kept apart: an absent option means the configured journal, while an
    // empty one, as from an unset shell variable, must not quietly lead to that same journal.
    if (!parsed.isSet(QStringLiteral("journal"))) {
        return journal::resolveJournalLocation();
    }
    const QString given = parsed.value(QStringLiteral("journal"));
    if (given.isEmpty()) {
        throw UsageProblem(QStringLiteral("--journal: пустое значение; укажите файл журнала или адрес сервера, "
                                          "или уберите --journal, чтобы взять журнал из настройки"));
    }
    return given;
}

QString checkedOutput(const QCommandLineParser& parsed) {
    const QString output = parsed.value(QStringLiteral("output"));
    if (output.isEmpty()) {
        throw UsageProblem(QStringLiteral("нужен --output FILE"));
    }
    // An empty text means no objection, here and for the journal check below. This first check
    // needs the path alone.
    const QString refusal = outputRefusal(output);
    if (!refusal.isEmpty()) {
        throw UsageProblem(refusal);
    }
    // The comparison needs the journal's location, so a wrong --journal is reported from here as
    // well, before any passphrase is asked for.
    const QString overJournal = journalFileRefusal(output, journalLocation(parsed));
    if (!overJournal.isEmpty()) {
        throw UsageProblem(overJournal);
    }
    return output;
}

void checkPassphraseSource(const QCommandLineParser& parsed, const Console& console) {
    // With --passphrase-stdin a pipe is expected, so the terminal matters just when the option is
    // absent.
    if (!parsed.isSet(QStringLiteral("passphrase-stdin")) && !console.stdinIsTerminal()) {
        throw UsageProblem(
            QStringLiteral("пароль спрашивается на терминале; без терминала укажите --passphrase-stdin"));
    }
}

journal::SecretPassphrase givenPassphrase(const QCommandLineParser& parsed, Console& console, const QString& prompt) {
    return parsed.isSet(QStringLiteral("passphrase-stdin")) ? console.readSecretLine() : console.askHidden(prompt);
}

journal::SecretPassphrase newPassphrase(const QCommandLineParser& parsed, Console& console) {
    checkPassphraseSource(parsed, console);
    journal::SecretPassphrase passphrase = givenPassphrase(parsed, console, QStringLiteral("Новый пароль журнала: "));
    // A second entry guards against a slip while typing unseen. A line from standard input is read
    // once, so there is nothing to compare it with.
    if (!parsed.isSet(QStringLiteral("passphrase-stdin")) &&
        console.askHidden(QStringLiteral("Пароль еще раз: ")) != passphrase) {
        throw UsageProblem(QStringLiteral("пароли не совпадают"));
    }
    // Two empty entries are equal and pass the comparison, so emptiness needs its own check. It
    // comes before the strength check so that the message names the real reason.
    if (passphrase.isEmpty()) {
        throw UsageProblem(QStringLiteral("пароль не может быть пустым"));
    }
    // An empty text means that the passphrase is strong enough. The view points into the
    // passphrase's own bytes, so no further copy of the secret is made for the check.
    if (const std::string weakness = journal::passphraseWeakness(
            std::string_view(passphrase.bytes().data(), static_cast<std::size_t>(passphrase.bytes().size())));
        !weakness.empty()) {
        throw UsageProblem(QString::fromStdString(weakness));
    }
    return passphrase;
}

std::unique_ptr<journal::JournalReader> openJournal(const QCommandLineParser& parsed, Console& console,
                                                    journal::ReadAccess access) {
    checkPassphraseSource(parsed, console);
    // The callback returns a reference, so the passphrase has to live outside it, in this frame.
    // That reference must not be used once this function has returned.
    journal::SecretPassphrase given;
    // The commands that only read never change a journal, not even an older one's version.
    return journal::JournalReader::open(
        journalLocation(parsed),
        [&]() -> const journal::SecretPassphrase& {
            given = givenPassphrase(parsed, console, QStringLiteral("Пароль журнала: "));
            return given;
        },
        access);
}

QStringList chosenTestIds(const QCommandLineParser& parsed) {
    QStringList ids = parsed.values(QStringLiteral("id"));
    // A list holding one empty id, as from --id "", is refused as a whole rather than shortened.
    if (ids.isEmpty() || ids.contains(QString())) {
        throw UsageProblem(QStringLiteral("нужен --id ID для каждого теста (id — первый столбец list)"));
    }
    // The first of equal ids keeps its place: --id 5 --id 3 --id 5 gives 5, 3. Without this a test
    // would be handled twice.
    ids.removeDuplicates();
    return ids;
}

QStringList missingTests(journal::JournalReader& reader, const QStringList& ids) {
    QStringList missing;
    // Each id is looked up on its own, and the missing ones keep the order in which they were
    // given.
    for (const QString& id : ids) {
        if (!reader.test(id)) {
            missing.append(id);
        }
    }
    return missing;
}

QString noSuchTestsText(const QStringList& missing) {
    QStringList quoted;
    for (const QString& id : missing) {
        quoted.append(QStringLiteral("«%1»").arg(id));
    }
    return QStringLiteral("в журнале нет %1 с id %2: id — первый столбец list")
        .arg(missing.size() == 1 ? QStringLiteral("теста") : QStringLiteral("тестов"),
             quoted.join(QStringLiteral(", ")));
}

int exitCodeOfVerification(const std::vector<journal::StoredTest>& tests, Console& console) {
    constexpr qsizetype IdsNamed = 10;
    QStringList failed;
    for (const journal::StoredTest& test : tests) {
        if (!test.verified()) {
            failed.append(test.id);
        }
    }
    if (failed.isEmpty()) {
        return Success;
    }
    // At most ten ids are named so the message stays readable. With 12 failures the first ten are
    // followed by an ellipsis; with exactly ten there is none.
    const QString named = failed.mid(0, IdsNamed).join(QStringLiteral(", ")) +
                          (failed.size() > IdsNamed ? QStringLiteral(", …") : QString());
    console.error(QStringLiteral("не прошли проверку %1 из %2 (id: %3): их записи повреждены, зашифрованы другим "
                                 "ключом или изменены не станцией; они отмечены с причиной и в отчеты о командах не "
                                 "входят, остальные тесты записаны; восстановите журнал из резервной копии")
                      .arg(QString::fromStdString(countText(static_cast<int>(failed.size()), TestsNominative)))
                      .arg(tests.size())
                      .arg(named));
    return FailedTests;
}

int exitCodeOfOutput(const OutputResult& result, Console& console) {
    if (const std::optional<OutputError>& failure = result.failure()) {
        console.error(failure->reason);
        return Failure;
    }
    return Success;
}

} // namespace conductor
