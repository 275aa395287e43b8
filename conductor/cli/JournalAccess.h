// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "conductor/core/CsvFormat.h"
#include "conductor/core/OutputFile.h"
#include "journal/JournalReader.h"

#include <QCommandLineParser>

#include <memory>
#include <vector>

namespace conductor {

class Console;

// The period of the tests a verb reads: --from and --to, each a day (YYYY-MM-DD) at the station, both included.
QCommandLineOption fromOption();
QCommandLineOption toOption();
// The days given with --from and --to; a UsageProblem when one is no date.
journal::TestFilter periodOf(const QCommandLineParser& parsed);

// The location given with --journal, else the one the station uses too. An empty --journal is a UsageProblem.
journal::JournalLocation journalLocation(const QCommandLineParser& parsed);

// The day given with the option of that name, as ГГГГ-ММ-ДД; a UsageProblem when it is none.
QDate dateOption(const QCommandLineParser& parsed, const QString& name);

// The file given with --output, checked before anything is read or asked for: a UsageProblem when it is missing,
// when a folder, a device or a pipe is there, or when it is the journal or one of its files under any name.
QString checkedOutput(const QCommandLineParser& parsed);

// A UsageProblem when the passphrase can come neither from standard input (--passphrase-stdin) nor from the
// terminal; told before anything is opened.
void checkPassphraseSource(const QCommandLineParser& parsed, const Console& console);

// One passphrase: a line of standard input with --passphrase-stdin, else asked on the terminal with prompt.
journal::SecretPassphrase givenPassphrase(const QCommandLineParser& parsed, Console& console, const QString& prompt);

// A journal's new passphrase: a line of standard input with --passphrase-stdin, else asked twice on the terminal.
// A UsageProblem when it is empty or the two differ.
journal::SecretPassphrase newPassphrase(const QCommandLineParser& parsed, Console& console);

// Opens the journal with the passphrase from standard input (--passphrase-stdin) or the terminal; by default only
// to read it.
std::unique_ptr<journal::JournalReader> openJournal(const QCommandLineParser& parsed, Console& console,
                                                    journal::ReadAccess access = journal::ReadAccess::ReadOnly);

// The ids given with --id, each once; a UsageProblem when there is none.
QStringList chosenTestIds(const QCommandLineParser& parsed);

// Those of ids that are no test of the journal.
QStringList missingTests(journal::JournalReader& reader, const QStringList& ids);

// What a verb tells when the journal has no test of these ids.
QString noSuchTestsText(const QStringList& missing);

// The exit code of a verb that read these tests and wrote what it could of them: Success when every one passed its
// verification, else FailedTests with how many failed, their ids and what to do told.
int exitCodeOfVerification(const std::vector<journal::StoredTest>& tests, Console& console);

// The exit code of a verb that wrote its output file: Success, or Failure with the reason told. The command line
// never stops a writer midway.
int exitCodeOfOutput(const OutputResult& result, Console& console);

} // namespace conductor
