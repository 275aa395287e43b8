// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CsvFormat.h"
#include "JournalReader.h"

#include <QCommandLineParser>

#include <memory>

namespace conductor {

class Console;

// The location given with --journal, else the one the station uses too. An empty --journal is a UsageProblem.
QString journalLocation(const QCommandLineParser& parsed);

// The file given with --output, checked before anything is read or asked for: a UsageProblem when it is missing,
// when a folder, a device or a pipe is there, or when it is the journal or one of its files under any name.
QString checkedOutput(const QCommandLineParser& parsed);

// Opens the journal, only to read it, with the passphrase from standard input (--passphrase-stdin) or the
// terminal.
std::unique_ptr<journal::JournalReader> openJournal(const QCommandLineParser& parsed, Console& console);

ExportedTest exported(const journal::StoredTest& test);

} // namespace conductor
