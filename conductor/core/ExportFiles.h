// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The export files of the journal, made the same way by the export command and by the window.

#include "analysis/PercentileNorms.h"
#include "conductor/core/CsvFormat.h"
#include "conductor/core/JournalNorms.h"
#include "conductor/core/OutputFile.h"
#include "journal/JournalReader.h"

#include <QString>

#include <string>
#include <vector>

namespace conductor {

// One test as its cells are written, its totals read against the default norms of its kind when there are any:
// an observer's assessment never against the self tests' norms.
ExportedTest exported(const journal::StoredTest& test, const DefaultNorms& norms = {});

std::vector<ExportedTest> exportedTests(const std::vector<journal::StoredTest>& tests, const DefaultNorms& norms = {});

// The whole CSV file: the byte-order mark, the header, then a row per test (or per statement in the long form).
std::string csvText(const std::vector<journal::StoredTest>& tests, bool longForm, char separator,
                    const DefaultNorms& norms = {});

// Written beside the output, 0600, and renamed into place, so a failed export leaves no half a file and a link
// at path is replaced, never written through.
OutputResult writeWholeFile(const QString& path, const std::string& text);

} // namespace conductor
