// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The journal's tests as an XLSX workbook for a spreadsheet: the same columns and the same cell texts as the
// CSV exports, with numbers stored as numbers, the date as a date and the times as times.

#include "conductor/core/CsvFormat.h"
#include "conductor/core/OutputFile.h"

#include <QString>

#include <functional>
#include <vector>

namespace conductor {

// How far a long export has gone: done of total steps (total stays the same through one export). Returning
// false stops the export and nothing is written.
using ExportProgress = std::function<bool(int done, int total)>;

// The rows a sheet of the format holds.
inline constexpr int XlsxSheetRows = 1'048'576;

// Writes the sheet "Тесты" (the columns of the csv export, a test in a row) and the sheet "Ответы" (those of
// csv-long, a statement in a row), each with its header row frozen, a filter on it and columns as wide as their
// contents. Texts are written as strings, so a spreadsheet never runs them, and they carry the same guard
// against formulas as in the CSV, so the two exports read the same. The workbook is assembled beside path (its
// working files too, unnamed) and renamed into place, so a failed or stopped export leaves what was there.
// Numbers are written as the format has them whatever the locale, and texts come back as they were typed.
// A sheet holds at most sheetRows rows, its header among them (the format's limit unless a test asks for fewer):
// the rows beyond go on to a sheet of the same name numbered from 2 ("Ответы (2)"), with the same header.
// Stopped when progress stopped it; a failure names the path, why it failed and what to do ("на диске нет места;
// освободите место…"); the library prints nothing of its own.
OutputResult writeXlsx(const std::vector<ExportedTest>& tests, const QString& path, const ExportProgress& progress = {},
                       int sheetRows = XlsxSheetRows);

} // namespace conductor
