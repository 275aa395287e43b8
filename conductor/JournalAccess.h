#pragma once

#include "CsvFormat.h"
#include "JournalReader.h"

#include <QCommandLineParser>

#include <memory>

namespace conductor {

class Console;

// The location given with --journal, else the one the station uses too.
QString journalLocation(const QCommandLineParser& parsed);

// Opens the journal, only to read it, with the passphrase from standard input (--passphrase-stdin) or the
// terminal.
std::unique_ptr<journal::JournalReader> openJournal(const QCommandLineParser& parsed, Console& console);

ExportedTest exported(const journal::StoredTest& test);

} // namespace conductor
