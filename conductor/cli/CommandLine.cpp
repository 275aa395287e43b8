// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/cli/CommandLine.h"

#include "conductor/cli/Command.h"
#include "conductor/cli/Console.h"
#include "conductor/cli/ExitCode.h"
#include "journal/JournalError.h"

#include <algorithm>
#include <vector>

namespace conductor {

namespace {

// Turns the argument list into one verb's run and its exit code, and builds the help text from the
// same verbs. runCommandLine answers help and version itself; for another verb it searches the
// list made here and passes the match to runParsed, which parses the options and calls the verb's
// run. Usage mistakes and journal errors travel back as exceptions, and runCommandLine turns them
// into a message and a code. The list is built anew for each use, and its order is the order of
// the verbs in the help. A verb left out of it can be neither run nor found in the help.
std::vector<std::unique_ptr<Command>> allCommands() {
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(makeInitCommand());
    commands.push_back(makeListCommand());
    commands.push_back(makeExportCommand());
    commands.push_back(makeImportCommand());
    commands.push_back(makeReportCommand());
    commands.push_back(makeTeamCommand());
    commands.push_back(makeStatsCommand());
    commands.push_back(makeBackupCommand());
    commands.push_back(makeDeleteCommand());
    commands.push_back(makeForgetSurnameCommand());
    commands.push_back(makeTeamNameCommand());
    commands.push_back(makePassphraseCommand());
    commands.push_back(makeFingerprintCommand());
    commands.push_back(makeStationsCommand());
    commands.push_back(makeAuditCommand());
    commands.push_back(makeNormsCommand());
    commands.push_back(makeInviteCommand());
    return commands;
}

// The switch has no default label, so a compiler that checks enum switches can point out a kind
// added later and not mapped here.
int exitCodeOf(journal::JournalError::Kind kind) {
    using Kind = journal::JournalError::Kind;
    switch (kind) {
    case Kind::NoJournal:
        return NoJournal;
    case Kind::AlreadyExists:
        return JournalExists;
    case Kind::NotAJournal:
        return NotAJournal;
    case Kind::NewerVersion:
        return NewerJournal;
    case Kind::WrongPassphrase:
        return WrongPassphrase;
    case Kind::BadLocation:
        return UsageError;
    // These kinds have no exit code of their own: they leave the switch and share Failure, 1.
    // BadLocation above counts as a mistake in the command line and gives 2.
    case Kind::OlderVersion:
    case Kind::CannotOpen:
    case Kind::WriteFailed:
    case Kind::Unreachable:
    case Kind::KeyChanged:
        break;
    }
    return Failure;
}

// Shared by runParsed, which adds it to the options of each verb, and helpText, which prints it
// once after the verbs' own options.
QCommandLineOption helpOption() {
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Эта справка."));
}

// Serves the help text alone. runCommandLine compares "--version" with the first argument itself,
// so this option is not given to the parser of a verb.
QCommandLineOption versionOption() {
    return QCommandLineOption(QStringLiteral("version"), QStringLiteral("Версия программы."));
}

// The option's names and each meaning it has in the verbs that take it, one a line.
QString optionLine(const QCommandLineOption& option, const QStringList& descriptions) {
    // A one-letter name gets one dash and a longer one two, so the names h and help give "-h,
    // --help". A value name follows after a space, as in "--format FORMAT".
    QString names;
    for (const QString& name : option.names()) {
        names += (names.isEmpty() ? QString() : QStringLiteral(", ")) +
                 (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    }
    if (!option.valueName().isEmpty()) {
        names += QLatin1Char(' ') + option.valueName();
    }
    QString line = QStringLiteral("      %1\n").arg(names);
    for (const QString& description : descriptions) {
        line += QStringLiteral("          %1\n").arg(description);
    }
    return line;
}

// For an option outside optionLines, which has just its own description.
QString optionLine(const QCommandLineOption& option) {
    return optionLine(option, {option.description()});
}

// Every option of the verbs once, in the order they first come, with the meanings it has.
QString optionLines() {
    // The two lists run in parallel: descriptions[i] holds the meanings of options[i], so an entry
    // must be added to both together.
    QList<QCommandLineOption> options;
    std::vector<QStringList> descriptions;
    for (const auto& command : allCommands()) {
        for (const QCommandLineOption& option : command->options()) {
            // Options count as the same when their whole name lists are equal, order included; the
            // value name is not compared, and the one met first is printed.
            const auto seen = std::find_if(options.begin(), options.end(), [&](const QCommandLineOption& known) {
                return known.names() == option.names();
            });
            if (seen == options.end()) {
                options.append(option);
                descriptions.push_back({option.description()});
                continue;
            }
            // The iterator's distance from the start is the index into the parallel list. Export
            // and import describe --format differently, so it gets one entry with both texts,
            // while a description already held is not repeated.
            QStringList& meanings = descriptions[static_cast<std::size_t>(seen - options.begin())];
            if (!meanings.contains(option.description())) {
                meanings.append(option.description());
            }
        }
    }
    QString text;
    for (qsizetype i = 0; i < options.size(); ++i) {
        text += optionLine(options[i], descriptions[static_cast<std::size_t>(i)]);
    }
    return text;
}

// Why the options after the verb do not parse, told in Russian: the parser's own texts are English. Reads them as
// the parser does: "-name" as "--name", a value after "=" or in the next argument, nothing after "--".
QString optionProblem(const QString& verb, const QStringList& options, const QList<QCommandLineOption>& known) {
    // Walks from left to right and returns the first problem found. It runs only after the parser
    // has refused the same arguments.
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString& given = options[i];
        if (given == QStringLiteral("--")) {
            break;
        }
        // A word without a dash, or a lone "-", is a positional argument and no concern of this
        // check.
        if (!given.startsWith(QLatin1Char('-')) || given == QStringLiteral("-")) {
            continue;
        }
        // Cuts at the first "=": "--format=csv" gives "--format" for the message and "format" for
        // the lookup.
        const QString written = given.section(QLatin1Char('='), 0, 0);
        const QString name = written.mid(written.startsWith(QStringLiteral("--")) ? 2 : 1);
        const auto option = std::find_if(known.begin(), known.end(), [&](const QCommandLineOption& candidate) {
            return candidate.names().contains(name);
        });
        if (option == known.end()) {
            // Both texts go into one arg call, which fills the places in a single pass. With two
            // chained calls, a "%2" typed by the user could be taken for a place to fill.
            return QStringLiteral("у команды %1 нет параметра «%2»").arg(verb, written);
        }
        // An option takes a value exactly when it has a value name, which is also the parser's
        // rule.
        const bool takesValue = !option->valueName().isEmpty();
        const bool hasValue = given.contains(QLatin1Char('='));
        if (!takesValue && hasValue) {
            return QStringLiteral("«%1» пишется без значения").arg(written);
        }
        // The increment happens only for an option whose value is in the next argument, and it
        // steps over that value, so a value starting with a dash is not read as an option. For
        // "--format" alone, i goes from 0 to 1, equals the size, and the value is missing.
        if (takesValue && !hasValue && ++i == options.size()) {
            return QStringLiteral("после «%1» нужно значение: %2").arg(written, option->valueName());
        }
    }
    // Reached when the parser refused something this walk does not recognise; the caller still
    // gets a message to show.
    return QStringLiteral("параметры команды %1 не разобраны").arg(verb);
}

// Needs the verb at index 1, which holds because runCommandLine has matched it there. Throws
// UsageProblem for a bad command line and lets the exceptions of the verb's run through.
int runParsed(const Command& command, const QStringList& arguments, Console& console) {
    QCommandLineParser parser;
    // In the parser's default mode "-format" would be read as a row of one-letter options; here it
    // means "--format".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The same list goes to the parser and to optionProblem, so that the message is judged by the
    // options the parser knew.
    const QList<QCommandLineOption> options = QList<QCommandLineOption>{helpOption()} + command.options();
    parser.addOptions(options);
    QStringList forParser = arguments;
    forParser.removeAt(1); // the verb
    // parse reports failure by its result, whereas process would print its own text and end the
    // program. It takes the first element for the program's name, hence the mid(1) for
    // optionProblem.
    if (!parser.parse(forParser)) {
        throw UsageProblem(optionProblem(command.name(), forParser.mid(1), options));
    }
    // Comes before the checks of arguments and before run, so "export --help" works without the
    // options export needs. It prints the help of the whole program. An unknown option beside it
    // has already been refused above.
    if (parser.isSet(QStringLiteral("help"))) {
        console.out(helpText().toStdString());
        return Success;
    }
    // A verb that takes arguments passes here with any number of them and has to count them
    // itself, as import does.
    if (!command.takesArguments() && !parser.positionalArguments().isEmpty()) {
        throw UsageProblem(QStringLiteral("лишний аргумент «%1»").arg(parser.positionalArguments().front()));
    }
    return command.run(parser, console);
}

} // namespace

QString helpText() {
    QString text = QStringLiteral("VELTJournal — журнал результатов тестов ролей в команде.\n\nКоманды:\n");
    for (const auto& command : allCommands()) {
        text += QStringLiteral("  VELTJournal %1\n      %2\n").arg(command->usage(), command->summary());
    }
    // The verbs' options come first, then the two that optionLines does not collect.
    text += QStringLiteral("\nПараметры:\n") + optionLines();
    text += optionLine(helpOption());
    text += optionLine(versionOption());
    // This text is written by hand, the list of exit codes included: a change in ExitCode or in
    // exitCodeOf has to be repeated here.
    text +=
        QStringLiteral("\nЖурнал ищется так же, как на станции: переменная окружения VELT_JOURNAL, затем "
                       "настройка journal/location, затем journal.sqlite в папке данных программы.\n"
                       "Журнал на сервере PostgreSQL: --journal postgresql://пользователь@сервер:порт/база"
                       "[?sslrootcert=ПУТЬ]; пароль не пишется в адрес, его берет строка файла ~/.pgpass "
                       "(или файла из PGPASSFILE). Сервер не на этой машине (не localhost, 127.0.0.1, ::1 или "
                       "папка сокета) проверяется по его сертификату (sslmode=verify-full): корневой сертификат "
                       "берется из ~/.postgresql/root.crt или из файла в параметре sslrootcert; другой sslmode "
                       "можно указать в адресе.\n"
                       "init на сервере печатает команды SQL, которые администратор сервера выполняет в базе "
                       "данных журнала: роль станций (БАЗА_station) только добавляет тесты и читает открытый "
                       "ключ, роль веб-сервера VELTWeb (БАЗА_web) к тому же ведет сеансы приглашений, роль "
                       "ведущего (БАЗА_conductor) владеет таблицами; с --create-roles init сам создает роли и "
                       "права; init --roles-only дает их журналу, который уже есть на сервере. Пароли ролям "
                       "задает администратор (ALTER ROLE … PASSWORD).\n"
                       "\nКоды завершения:\n"
                       "  0  выполнено\n"
                       "  1  журнал или выходной файл не удалось прочитать или записать\n"
                       "  2  ошибка в командной строке; выходной файл — папка, устройство, канал или сам журнал\n"
                       "  3  неверный пароль (у passphrase — текущий); ничего не прочитано и не записано\n"
                       "  4  журнал поврежден, не является журналом или в нем есть чужие объекты базы данных "
                       "(триггер, представление, индекс); он не прочитан и не тронут\n"
                       "  5  журнал создан более новой версией программы; он не тронут\n"
                       "  6  init: по этому пути уже есть файл или база данных на сервере не пуста; backup: "
                       "выходной файл уже есть\n"
                       "  7  журнала нет по этому пути или в базе данных на сервере\n"
                       "  8  report, delete, forget-surname, team-name: в журнале нет теста с этим id; stations "
                       "approve, revoke: в журнале нет станции с этим id; invite --withdraw: нет такого приглашения "
                       "или оно уже пройдено или отозвано; журнал не изменен\n"
                       "  9  team: у названного кода нет завершенного теста, или в журнале нет такой команды; stats: в "
                       "журнале нет такой команды\n"
                       "  10  list, export, team, stats: тест не прошел проверку (запись повреждена или изменена не "
                       "станцией); остальное записано, такой тест отмечен и в отчет о команде и в статистику не "
                       "входит; report: "
                       "отчет о таком тесте не записан; audit: журнал действий нарушен (сказано, на какой "
                       "записи и почему); stations list: запись о станции изменена в обход программы\n"
                       "  11  import, norms import: файл отвергнут (названы строка, столбец и причина); ничего "
                       "не записано\n"
                       "  12  norms create: для норм меньше 30 завершенных проверенных тестов; ничего не "
                       "записано\n"
                       "Команда team с числом участников не от 2 до 200 завершается с кодом 2; delete и "
                       "forget-surname без терминала и без --yes ничего не удаляют и завершаются с кодом 2, а "
                       "после ответа «нет» на вопрос — с кодом 0.\n");
    return text;
}

int runCommandLine(const QStringList& arguments, Console& console) {
    // value gives an empty string when no verb was typed, where at would go out of range; the
    // search then finds no verb and the run ends with UsageError.
    const QString verb = arguments.value(1);
    if (verb == QStringLiteral("--help") || verb == QStringLiteral("-h") || verb == QStringLiteral("help")) {
        console.out(helpText().toStdString());
        return Success;
    }
    if (verb == QStringLiteral("--version")) {
        // The macro has to expand to a string literal, since the three pieces are joined at
        // compile time.
        console.out("VELTJournal " BELBIN_PROGRAM_VERSION "\n");
        return Success;
    }
    // The list lives until the loop ends, so the command stays valid while it runs.
    for (const auto& command : allCommands()) {
        if (command->name() != verb) {
            continue;
        }
        // The message of a usage mistake points to --help, that of a journal error does not.
        // Exceptions of other types go on to the caller.
        try {
            return runParsed(*command, arguments, console);
        } catch (const UsageProblem& problem) {
            console.error(problem.message() + QStringLiteral(" (VELTJournal --help)"));
            return UsageError;
        } catch (const journal::JournalError& error) {
            console.error(error.reason());
            return exitCodeOf(error.kind());
        }
    }
    console.error(QStringLiteral("неизвестная команда «%1» (VELTJournal --help)").arg(verb));
    return UsageError;
}

} // namespace conductor
