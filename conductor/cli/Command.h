// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace conductor {

class Console;

// One verb of VELTJournal: its options, and what it does with them. run returns an ExitCode; a
// JournalError thrown from it is turned into its exit code and message by the command line.
class Command {
public:
    virtual ~Command() = default;
    virtual QString name() const = 0;
    virtual QString usage() const = 0;   // the synopsis of --help
    virtual QString summary() const = 0; // one line of what it does
    virtual QList<QCommandLineOption> options() const = 0;
    // Whether words after the verb that are no options are its own to read (a sub-verb, ids); refused otherwise.
    virtual bool takesArguments() const { return false; }
    virtual int run(const QCommandLineParser& parsed, Console& console) const = 0;
};

// A command line that cannot be carried out as given: exits with UsageError and the message.
class UsageProblem : public std::runtime_error {
public:
    explicit UsageProblem(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

std::unique_ptr<Command> makeInitCommand();
std::unique_ptr<Command> makeListCommand();
std::unique_ptr<Command> makeExportCommand();
std::unique_ptr<Command> makeImportCommand();
std::unique_ptr<Command> makeReportCommand();
std::unique_ptr<Command> makeTeamCommand();
std::unique_ptr<Command> makeStatsCommand();
std::unique_ptr<Command> makeBackupCommand();
std::unique_ptr<Command> makeDeleteCommand();
std::unique_ptr<Command> makeForgetSurnameCommand();
std::unique_ptr<Command> makeTeamNameCommand();
std::unique_ptr<Command> makePassphraseCommand();
std::unique_ptr<Command> makeFingerprintCommand();
std::unique_ptr<Command> makeAuditCommand();
std::unique_ptr<Command> makeStationsCommand();
std::unique_ptr<Command> makeNormsCommand();
std::unique_ptr<Command> makeInviteCommand();

// The options every verb that opens a journal shares.
QCommandLineOption journalOption();
QCommandLineOption passphraseStdinOption();
// The test a verb reads or changes, by the id list shows first.
QCommandLineOption testIdOption();

} // namespace conductor
