// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/cli/Command.h"
#include "conductor/cli/Console.h"
#include "conductor/cli/ExitCode.h"
#include "conductor/cli/JournalAccess.h"
#include "conductor/core/CsvFormat.h"
#include "conductor/core/ExportFiles.h"
#include "conductor/core/TerminalText.h"

#include <algorithm>

namespace conductor {

namespace {

// A journal's values go to a terminal: none of them may command it.
Cells shownOnTerminal(Cells cells) {
    // Each cell is replaced in place. The parameter is a copy, so the caller's row keeps its raw
    // values.
    std::transform(cells.begin(), cells.end(), cells.begin(),
                   [](const std::string& cell) { return escapedControls(cell); });
    return cells;
}

class ListCommand : public Command {
public:
    QString name() const override { return QStringLiteral("list"); }
    QString usage() const override { return QStringLiteral("list [--journal LOCATION] [--passphrase-stdin]"); }
    QString summary() const override {
        return QStringLiteral("выводит тесты, старые первыми, по одному в строке через табуляцию; управляющие "
                              "символы в значениях показаны кодом: \\x1b, \\u009b");
    }
    QList<QCommandLineOption> options() const override { return {journalOption(), passphraseStdinOption()}; }

    int run(const QCommandLineParser& parsed, Console& console) const override {
        // No access is named, so the journal is opened read-only.
        const std::unique_ptr<journal::JournalReader> reader = openJournal(parsed, console);
        const std::vector<journal::StoredTest> tests = reader->tests();
        // The heading is the program's own text and needs no escaping.
        std::string lines = tabLine(listHeader());
        for (const journal::StoredTest& test : tests) {
            // Cells are escaped before tabLine() joins them, so the tabs it puts between the
            // columns are not touched by the escaping.
            lines += tabLine(shownOnTerminal(listRow(exported(test))));
        }
        console.out(lines);
        // Tests that failed their verification are listed like the others; they show in the exit
        // code, which is worked out after the rows have been printed.
        return exitCodeOfVerification(tests, console);
    }
};

} // namespace

std::unique_ptr<Command> makeListCommand() {
    return std::make_unique<ListCommand>();
}

} // namespace conductor
