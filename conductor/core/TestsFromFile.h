// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The conductor's import of tests from a file in the layout of the "csv" export, as the command line and the window
// both do it: the whole file read and checked (analysis/ImportedTests.h) before the journal is touched, then its
// tests written in one transaction (journal/TestImport.h), those the journal holds already skipped.
//
//     const TestsFileReading read = readTestsFile(path);
//     if (const auto* tests = std::get_if<std::vector<journal::ImportedTestSteps>>(&read)) {
//         tell(importSummary(journal::TestImport::write(reader, *tests)));
//     }

#include "journal/TestImport.h"

#include <QString>

#include <variant>
#include <vector>

namespace conductor {

// Why a file gives no tests, in Russian: it cannot be read, or a row breaks a rule (the line, the column and the
// reason named, never a cell's value).
struct TestsFileRefusal {
    enum class Kind { Unreadable, Refused };
    Kind kind = Kind::Refused;
    QString message;
};

using TestsFileReading = std::variant<std::vector<journal::ImportedTestSteps>, TestsFileRefusal>;

// The file's tests as the station would have handed over their steps: their moments are the file's dates and times
// in the conductor's local time.
TestsFileReading readTestsFile(const QString& path);

// "Импортировано: 3 теста; пропущено, уже были в журнале: 1 тест".
QString importSummary(const journal::ImportCounts& counts);

} // namespace conductor
