// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/NormsCsv.h"
#include "conductor/cli/Command.h"
#include "conductor/cli/Console.h"
#include "conductor/cli/ExitCode.h"
#include "conductor/cli/JournalAccess.h"
#include "conductor/core/CountTexts.h"
#include "conductor/core/CsvFormat.h"
#include "conductor/core/ExportFiles.h"
#include "conductor/core/JournalNorms.h"
#include "conductor/core/OutputFile.h"
#include "conductor/core/TerminalText.h"
#include "journal/NormSets.h"

#include <QFile>
#include <QRegularExpression>

namespace conductor {

namespace {

using belbin::analysis::BandCuts;

// Both messages at the end of NormsCommand::run() show this list, so it has to be kept in step
// with the actions compared there.
const QString Actions = QStringLiteral("create, list, default, delete, export или import");

// The name given with --name; a UsageProblem when it is missing or blank.
QString setName(const QCommandLineParser& parsed) {
    // simplified() trims the ends and turns each inner run of blanks into one space, so "  Office
    // 2 " becomes "Office 2". The actions that take a name get it from here, so a set can be found
    // again however the blanks were typed.
    const QString name = parsed.value(QStringLiteral("name")).simplified();
    if (name.isEmpty()) {
        throw UsageProblem(QStringLiteral("нужно --name NAME: название набора норм"));
    }
    return name;
}

// "70,30": the upper cut point first.
BandCuts cutsOf(const QCommandLineParser& parsed) {
    // Without the option the default values of BandCuts apply.
    if (!parsed.isSet(QStringLiteral("cuts"))) {
        return {};
    }
    const QString value = parsed.value(QStringLiteral("cuts"));
    static const QRegularExpression twoNumbers(QStringLiteral("^(\\d{1,3}),(\\d{1,3})$"));
    const QRegularExpressionMatch match = twoNumbers.match(value);
    // Captures of a failed match are empty and give 0, 0, so the values mean nothing until
    // hasMatch() has been looked at in the condition below.
    const BandCuts cuts{match.captured(1).toInt(), match.captured(2).toInt()};
    // "70,30" gives upper 70 and lower 30. "30,70" is refused because the lower would exceed the
    // upper, and "101,30" because it passes 100; "50,50" is accepted, as equal cut points are
    // allowed. A negative number does not match the pattern, so zero needs no check.
    if (!match.hasMatch() || cuts.upper > 100 || cuts.lower > cuts.upper) {
        throw UsageProblem(QStringLiteral("--cuts: две границы процентильного ранга через запятую, верхняя первой, "
                                          "от 0 до 100, например 70,30, а не «%1»")
                               .arg(value));
    }
    return cuts;
}

// --kind self (the default) or observer: whose answers the norms are of.
questionnaire::Perspective kindOf(const QCommandLineParser& parsed) {
    const QString kind = parsed.value(QStringLiteral("kind"));
    // The option has no default value, so its absence is asked for with isSet(). An empty value
    // that was typed is neither of the two words and ends in the UsageProblem.
    if (!parsed.isSet(QStringLiteral("kind")) || kind == QStringLiteral("self")) {
        return questionnaire::Perspective::Self;
    }
    if (kind == QStringLiteral("observer")) {
        return questionnaire::Perspective::Observer;
    }
    throw UsageProblem(
        QStringLiteral("--kind: self (самооценки) или observer (оценки наблюдателей), а не «%1»").arg(kind));
}

// Collects which tests a new set is to be made from. Dates that were not given keep their initial
// state, and an absent team or station stays an empty string. It throws on a wrong kind or date,
// so it belongs before the journal is opened.
journal::NormSetOrigin originOf(const QCommandLineParser& parsed) {
    journal::NormSetOrigin origin;
    origin.kind = kindOf(parsed);
    if (parsed.isSet(QStringLiteral("from"))) {
        origin.from = dateOption(parsed, QStringLiteral("from"));
    }
    if (parsed.isSet(QStringLiteral("to"))) {
        origin.to = dateOption(parsed, QStringLiteral("to"));
    }
    // The team's name gets the same blank handling as a set's name, while the station's is taken
    // exactly as typed.
    origin.team = parsed.value(QStringLiteral("team")).simplified();
    origin.station = parsed.value(QStringLiteral("station"));
    return origin;
}

// "для самооценок", "для оценок наблюдателей".
QString kindOfNormsText(questionnaire::Perspective kind) {
    return kind == questionnaire::Perspective::Observer ? QStringLiteral("для оценок наблюдателей")
                                                        : QStringLiteral("для самооценок");
}

int nameTaken(const QString& name, Console& console) {
    // One arg() call fills both places of %1, so the command suggested in the message carries the
    // same name.
    console.error(QStringLiteral("набор норм «%1» уже есть: выберите другое название или удалите тот набор "
                                 "(norms delete --name %1)")
                      .arg(name));
    // The code is that of a usage mistake, because another --name solves it; noSuchSet() returns
    // Failure instead.
    return UsageError;
}

int noSuchSet(const QString& name, Console& console) {
    console.error(QStringLiteral("в журнале нет набора норм «%1»: названия наборов выводит norms list").arg(name));
    return Failure;
}

// A journal's values go to a terminal: none of them may command it.
std::string shown(const QString& value) {
    return escapedControls(value.toStdString());
}

// Builds the whole table as text, one line to a set, for run() to print in one go. With no sets
// the heading remains.
std::string listText(const std::vector<journal::NormSetEntry>& entries) {
    // The kind last, as --kind names it: the columns before keep their places.
    std::string text = tabLine({"по умолчанию", "название", "тестов", "период", "границы", "создан", "вид"});
    for (const journal::NormSetEntry& entry : entries) {
        // The name was typed by someone and goes through shown(), so control characters in it are
        // displayed and not carried out.
        text += tabLine({entry.isDefault ? "*" : "", shown(entry.name),
                         entry.groupSize > 0 ? std::to_string(entry.groupSize) : "из файла",
                         periodText(entry.origin).toStdString(),
                         std::to_string(entry.upperCut) + "," + std::to_string(entry.lowerCut),
                         entry.createdAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString(),
                         std::string(kindText(entry.origin.kind))});
    }
    return text;
}

// One command with six actions, chosen by the first positional argument. The actions share a
// shape: options are read and checked first, the journal is opened after that, and the result is
// told as a message and an exit code. Those that change a set ask for write access, while list and
// export open the journal read-only. Making a set from tests and importing one both end in told().
class NormsCommand : public Command {
public:
    QString name() const override { return QStringLiteral("norms"); }
    QString usage() const override {
        return QStringLiteral(
            "norms create|list|default|delete|export|import [--name NAME] [--kind self|observer] [--from DATE] "
            "[--to DATE] [--team NAME] [--station NAME] [--cuts 70,30] [--output FILE.csv] [FILE.csv] [--journal "
            "LOCATION] "
            "[--passphrase-stdin]");
    }
    QString summary() const override {
        return QStringLiteral(
            "наборы норм: create --name — из завершенных проверенных тестов (каждый код один раз, его последний "
            "тест; с --kind observer — каждая оценка наблюдателя; не меньше 30), первый набор своего вида "
            "становится набором по умолчанию этого вида; list; default --name; delete --name; export --name "
            "--output FILE.csv; import FILE.csv --name — ранги из файла. Отчеты и выгрузки читают самооценки по "
            "набору по умолчанию для самооценок, оценки наблюдателей — по набору для наблюдателей");
    }
    QList<QCommandLineOption> options() const override {
        return {
            QCommandLineOption(QStringLiteral("name"), QStringLiteral("norms: название набора норм."),
                               QStringLiteral("NAME")),
            QCommandLineOption(QStringLiteral("kind"),
                               QStringLiteral("norms create, import: нормы самооценок (self, по умолчанию) или "
                                              "оценок наблюдателей (observer)."),
                               QStringLiteral("KIND")),
            QCommandLineOption(QStringLiteral("from"), QStringLiteral("Тесты начиная с этого дня (ГГГГ-ММ-ДД)."),
                               QStringLiteral("DATE")),
            QCommandLineOption(QStringLiteral("to"), QStringLiteral("Тесты по этот день включительно (ГГГГ-ММ-ДД)."),
                               QStringLiteral("DATE")),
            QCommandLineOption(QStringLiteral("team"),
                               QStringLiteral("norms create: только тесты с этим названием команды."),
                               QStringLiteral("NAME")),
            QCommandLineOption(QStringLiteral("station"), QStringLiteral("norms create: только тесты этой станции."),
                               QStringLiteral("NAME")),
            QCommandLineOption(QStringLiteral("cuts"),
                               QStringLiteral("norms create, import: границы зон по процентильному рангу, верхняя "
                                              "и нижняя (по умолчанию 70,30)."),
                               QStringLiteral("UPPER,LOWER")),
            QCommandLineOption(QStringLiteral("output"), QStringLiteral("Файл, в который записать."),
                               QStringLiteral("FILE")),
            journalOption(),
            passphraseStdinOption(),
        };
    }
    // The action and the import file are positional arguments, not options, so this command has to
    // accept them.
    bool takesArguments() const override { return true; }

    int run(const QCommandLineParser& parsed, Console& console) const override {
        const QStringList arguments = parsed.positionalArguments();
        // value(0) gives an empty string when there is no argument, where at(0) would not be
        // allowed. The empty action matches none of the comparisons and reaches the message at the
        // end.
        const QString action = arguments.value(0);
        // Import takes its action and a file, the others the action alone. For "list extra" the
        // size 2 exceeds 1, and the argument at index 1, "extra", is the one named in the message.
        const qsizetype allowed = action == QStringLiteral("import") ? 2 : 1;
        if (arguments.size() > allowed) {
            throw UsageProblem(QStringLiteral("лишний аргумент «%1»").arg(arguments.at(allowed)));
        }
        if (action == QStringLiteral("create")) {
            return create(parsed, console);
        }
        if (action == QStringLiteral("list")) {
            // The reader is a temporary that lives to the end of this statement, which is long
            // enough for the entries to be read and printed.
            console.out(listText(journal::NormSets::list(*openJournal(parsed, console))));
            return Success;
        }
        if (action == QStringLiteral("default")) {
            return makeDefault(parsed, console);
        }
        if (action == QStringLiteral("delete")) {
            return remove(parsed, console);
        }
        if (action == QStringLiteral("export")) {
            return exportRanks(parsed, console);
        }
        if (action == QStringLiteral("import")) {
            return importRanks(parsed, console);
        }
        // A missing action and an unknown one get different texts, and both show the possible
        // ones.
        throw UsageProblem(action.isEmpty() ? QStringLiteral("norms: нужно действие: %1").arg(Actions)
                                            : QStringLiteral("norms: нет действия «%1»; есть %2").arg(action, Actions));
    }

private:
    static int create(const QCommandLineParser& parsed, Console& console) {
        // Name, origin and cut points are read before the journal is opened, so a mistake in one
        // of them is told without a passphrase prompt.
        const QString name = setName(parsed);
        const journal::NormSetOrigin origin = originOf(parsed);
        const BandCuts cuts = cutsOf(parsed);
        const std::unique_ptr<journal::JournalReader> reader =
            openJournal(parsed, console, journal::ReadAccess::ChangesWhereAllowed);
        const NormsMaking made = createNormsFromTests(*reader, name, origin, cuts);
        // The result holds either the refusal for too few tests or the outcome of the creation.
        // The first has to be ruled out here, as std::get below throws when the other type is
        // held.
        if (const auto* tooFew = std::get_if<belbin::analysis::TooFewNormTests>(&made)) {
            console.error(QString::fromStdString(belbin::analysis::tooFewNormTestsMessage(*tooFew)) +
                          QStringLiteral(": выберите больший период или уберите отбор по команде и станции"));
            // A code of its own lets a script tell a group that is too small from a failure.
            return TooFewTests;
        }
        return told(std::get<NormsCreation>(made), *reader, name, console);
    }

    // Reads the ranks from a CSV file and keeps them as a set. The file is opened and parsed in
    // full before the journal, so an unreadable or refused file costs no passphrase and leaves the
    // journal untouched.
    static int importRanks(const QCommandLineParser& parsed, Console& console) {
        // Index 1 is the argument after the action. value() gives an empty string when it is
        // absent, and an empty path typed by the user is refused in the same way.
        const QString path = parsed.positionalArguments().value(1);
        if (path.isEmpty()) {
            throw UsageProblem(QStringLiteral("norms import: нужен файл CSV с рангами"));
        }
        const QString name = setName(parsed);
        const BandCuts cuts = cutsOf(parsed);
        // The kind is read on its own because ranks from a file have no group of tests: the
        // period, team and station options play no part in an import.
        const questionnaire::Perspective kind = kindOf(parsed);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            console.error(QStringLiteral("файл %1 не прочитан (%2): проверьте путь и права на файл")
                              .arg(path, file.errorString()));
            return Failure;
        }
        const QByteArray text = file.readAll();
        const belbin::analysis::NormsCsvResult read = belbin::analysis::readNormsCsv(text.toStdString());
        // The parser returns either a refusal or the ranks. The refusal is handled here, which
        // makes the std::get further down valid.
        if (const auto* refusal = std::get_if<belbin::analysis::CsvRefusal>(&read)) {
            console.error(QStringLiteral("файл %1 не принят, %2; ничего не записано")
                              .arg(path, QString::fromStdString(belbin::analysis::refusalMessage(*refusal))));
            // RefusedImport is for contents that were not accepted, while a file that could not be
            // opened returns Failure above.
            return RefusedImport;
        }
        const std::unique_ptr<journal::JournalReader> reader =
            openJournal(parsed, console, journal::ReadAccess::ChangesWhereAllowed);
        return told(createNormsFromRanks(*reader, name, std::get<belbin::analysis::RolePercentiles>(read), cuts, kind),
                    *reader, name, console);
    }

    // The common end of create and import: a taken name becomes an error, and anything else is
    // described from what the journal now holds.
    static int told(NormsCreation creation, journal::JournalReader& reader, const QString& name, Console& console) {
        if (creation == NormsCreation::NameTaken) {
            return nameTaken(name, console);
        }
        // The set is read back instead of being described from the options, because the stored
        // entry is what tells whether it became the default and for which kind.
        const std::optional<journal::StoredNormSet> kept = journal::NormSets::read(reader, name);
        console.error(
            QStringLiteral("набор норм %1 создан%2")
                .arg(normsDescription(kept->entry),
                     kept->entry.isDefault
                         ? QStringLiteral(", он набор по умолчанию %1").arg(kindOfNormsText(kept->entry.origin.kind))
                         : QString()));
        return Success;
    }

    // Makes the named set the default of its kind. The kind belongs to the set, so --kind is not
    // looked at here.
    static int makeDefault(const QCommandLineParser& parsed, Console& console) {
        const QString name = setName(parsed);
        const std::unique_ptr<journal::JournalReader> reader =
            openJournal(parsed, console, journal::ReadAccess::ChangesWhereAllowed);
        // A false result is taken to mean that no set has this name, and nothing more is read from
        // the journal.
        if (!journal::NormSets::makeDefault(*reader, name)) {
            return noSuchSet(name, console);
        }
        // The entry is read for its kind, which the message needs to say whose answers will be
        // read by this set.
        const std::optional<journal::StoredNormSet> made = journal::NormSets::read(*reader, name);
        console.error(QStringLiteral("набор норм «%1» теперь набор по умолчанию %2")
                          .arg(name, kindOfNormsText(made->entry.origin.kind)));
        return Success;
    }

    // Deletes by name, with no further question to the user; the name has to be given, since
    // setName() refuses an absent or blank one.
    static int remove(const QCommandLineParser& parsed, Console& console) {
        const QString name = setName(parsed);
        const std::unique_ptr<journal::JournalReader> reader =
            openJournal(parsed, console, journal::ReadAccess::ChangesWhereAllowed);
        if (!journal::NormSets::remove(*reader, name)) {
            return noSuchSet(name, console);
        }
        console.error(QStringLiteral("набор норм «%1» удален").arg(name));
        return Success;
    }

    static int exportRanks(const QCommandLineParser& parsed, Console& console) {
        const QString name = setName(parsed);
        // The path is checked before the passphrase is asked for and before anything is read,
        // which also keeps the export from being written over the journal itself.
        const QString output = checkedOutput(parsed);
        // An export changes nothing in the journal, so the read-only default is enough.
        const std::unique_ptr<journal::JournalReader> reader = openJournal(parsed, console);
        const std::optional<NamedNorms> set = namedNorms(*reader, name);
        // This return comes before the write, so a wrong name neither creates nor replaces the
        // output file.
        if (!set) {
            return noSuchSet(name, console);
        }
        // The ranks are written with a semicolon between the columns. The text is built in full
        // before writeWholeFile() is called, and a failed write is told and returned as Failure.
        return exitCodeOfOutput(writeWholeFile(output, belbin::analysis::normsCsv(set->norms, ';')), console);
    }
};

} // namespace

std::unique_ptr<Command> makeNormsCommand() {
    return std::make_unique<NormsCommand>();
}

} // namespace conductor
